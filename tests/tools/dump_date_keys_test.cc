// Dates through a dump and back: every date of an Access-written database,
// written as the dump writes it and read as build reads it, is the very
// value Access stored, so that a rebuilt row's index key is Access's key to
// the byte. Each indexed date row's key is looked up among the keys on the
// file's own leaf pages.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "mdb/database.h"
#include "mdb/keys/index_key.h"
#include "mdb/support/index_key_leaf_keys.h"
#include "support/memory_file.h"
#include "support/shared_data.h"
#include "value_parse.h"
#include "value_text.h"

namespace {

using mdb::ColumnType;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

// The date as build reads the dump's text of it.
mdb::Value ThroughDump(const mdb::Value& stored) {
  return mdbtool::ValueFromJson(mdbtool::ValueToJson(stored), ColumnType::kDateTime, "date");
}

bool HasDateColumn(const mdb::TableDefinition& table, const mdb::PhysicalIndex& index) {
  for (const auto& column : index.columns)
    if (table.columns[column.column].type == ColumnType::kDateTime) return true;
  return false;
}

TEST(DumpDateKeys, EveryDateReadsBackAsStoredAndKeysAsAccessKeysIt) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  std::size_t dates = 0;
  std::size_t keys = 0;
  for (const auto& path : testsupport::AccessDatabases()) {
    const std::string file = path.filename().string();
    const auto leaves = testsupport::ReadAccessLeafKeys(path);
    const auto order = leaves.jet3 ? mdb::index_key::TextOrder::kGeneralJet3
                                   : mdb::index_key::TextOrder::kGeneralJet4;
    mdb::Database db = mdb::Database::Open(
        testsupport::MakeMemoryFile(testsupport::LoadBytes(path)), path.string());
    for (const mdb::CatalogEntry* entry : db.Tables()) {
      mdb::Table table = db.OpenTable(entry->name);
      const mdb::TableDefinition& definition = table.definition();
      table.Scan([&](mdb::RowPointer, mdb::Row&& row) {
        for (std::size_t c = 0; c < definition.columns.size(); ++c) {
          if (definition.columns[c].type != ColumnType::kDateTime) continue;
          const auto* stored = std::get_if<mdb::Date>(&row[c]);
          if (stored == nullptr) continue;
          ++dates;
          const mdb::Value read = ThroughDump(row[c]);
          EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<mdb::Date>(read).ole),
                    std::bit_cast<std::uint64_t>(stored->ole))
              << file << " " << entry->name << "." << definition.columns[c].name << ": "
              << mdbtool::ValueToJson(row[c]).dump();
          row[c] = read;
        }
        for (const mdb::PhysicalIndex& index : definition.physical_indexes) {
          if (!HasDateColumn(definition, index)) continue;
          std::vector<mdb::index_key::KeyPart> parts;
          for (const auto& column : index.columns)
            parts.push_back(
                {definition.columns[column.column].type, column.ascending, row[column.column]});
          const auto key = mdb::index_key::EncodeKey(order, parts);
          ++keys;
          EXPECT_EQ(leaves.keys.count(key), 1u)
              << file << " " << entry->name << ": key " << Hex(key) << " is not on a leaf page";
        }
      });
    }
  }
  EXPECT_GT(dates, 0u);
  EXPECT_GT(keys, 0u);
}

}  // namespace
