#pragma once
// Helpers of the row-write tests: a row of Nulls for a table, the findings of
// the consistency check as text, and the rows mdbtools reads from an image.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/data_page_writer.h"
#include "mdb/pages/usage_map.h"
#include "mdb/support/mdb_export.h"

namespace mdbtest {

inline mdb::Row NullRow(const mdb::Table& table) {
  return mdb::Row(table.definition().columns.size(), mdb::Null{});
}

inline std::size_t ColumnOf(const mdb::Table& table, const std::string& name) {
  std::optional<std::size_t> c = table.definition().FindColumn(name);
  EXPECT_TRUE(c.has_value()) << "no column " << name;
  return c.value_or(0);
}

// How many row slots of the table hold a pointer to a row moved elsewhere.
inline std::size_t MovedRows(mdb::Database& db, const std::string& table_name) {
  mdb::Table table = db.OpenTable(table_name);
  mdb::UsageMap owned =
      mdb::ReadUsageMap(db.pager(), table.definition().owned_pages, table.definition().page);
  std::size_t moved = 0;
  for (std::uint32_t page : owned.pages) {
    mdb::PageRef buffer = db.pager().Read(page, page);
    mdb::DataPageRows rows = mdb::DataPageRows::Read(db.pager().View(buffer, page), db.format());
    for (std::size_t r = 0; r < rows.size(); ++r)
      if ((rows.row(r).flags & mdb::kRowOverflowFlag) != 0) ++moved;
  }
  return moved;
}

// Every finding of the consistency check as a line of text.
inline std::set<std::string> FindingLines(mdb::Database& db) {
  std::set<std::string> lines;
  for (const mdb::Finding& f : mdb::CheckDatabase(db)) {
    lines.insert(std::string(mdb::FindingKindName(f.kind)) + " " + f.object + " page " +
                 std::to_string(f.page) + ": " + f.problem);
  }
  return lines;
}

// The findings of the check that `before` did not have, one per line; empty
// when the changes left the file as consistent as it was. (Some samples come
// with findings of their own: Access leaves pages unaccounted for.)
inline std::string NewFindings(mdb::Database& db, const std::set<std::string>& before = {}) {
  std::string text;
  for (const std::string& line : FindingLines(db))
    if (!before.contains(line)) text += line + "\n";
  return text;
}

// Why mdb-export's rows of `table` differ from `expected` as a multiset, or
// empty when they agree; nullopt when mdb-export is not installed.
inline std::optional<std::string> CompareWithMdbExport(const std::string& image,
                                                       const std::string& table,
                                                       const std::vector<mdb::Row>& expected,
                                                       const mdb::TableDefinition& definition) {
  if (!MdbExportAvailable()) return std::nullopt;
  std::vector<CsvRow> theirs = ExportTable(image, table);
  if (theirs.empty()) return "mdb-export printed nothing";
  theirs.erase(theirs.begin());
  if (theirs.size() != expected.size()) {
    return "mdb-export reads " + std::to_string(theirs.size()) + " rows, expected " +
           std::to_string(expected.size());
  }
  // Rows are matched in order first (the usual case), then searched for.
  std::vector<bool> used(theirs.size(), false);
  for (std::size_t r = 0; r < expected.size(); ++r) {
    if (CompareRow(expected[r], theirs[r], definition).empty() && !used[r]) {
      used[r] = true;
      continue;
    }
    bool found = false;
    for (std::size_t k = 0; k < theirs.size() && !found; ++k) {
      if (!used[k] && CompareRow(expected[r], theirs[k], definition).empty())
        used[k] = found = true;
    }
    if (!found) {
      return "expected row " + std::to_string(r) + " is not in mdb-export's rows (" +
             CompareRow(expected[r], theirs[std::min(r, theirs.size() - 1)], definition) + ")";
    }
  }
  return std::string();
}

}  // namespace mdbtest
