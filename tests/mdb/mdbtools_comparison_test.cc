// Every user table of every sample database, read by the engine and compared
// value by value with mdbtools' mdb-export of the same table (see
// support/mdb_export.h for what is normalised). Overflow rows: mdb-export
// lists a row whose data moved to another page at that page; the engine lists
// it at its own row slot, the address its indexes use. Tables with such rows
// are compared as sets of rows.

#include <gtest/gtest.h>

#include "mdb/database.h"
#include "mdb/support/mdb_export.h"
#include "support/memory_file.h"
#include "support/require_mdbtools.h"
#include "support/shared_data.h"

namespace {

using mdbtest::CompareRow;
using mdbtest::CsvRow;
using mdbtest::MdbExportAvailable;
using mdbtest::ParseCsv;
using mdbtest::RunMdbExport;

bool HasOverflowRows(const std::filesystem::path& file) {
  return file.filename() == "overflowTestV2000.mdb";
}

class MdbtoolsComparison : public ::testing::TestWithParam<std::string> {};

TEST_P(MdbtoolsComparison, EveryUserTableAgreesValueByValue) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  ORLIX_REQUIRE_MDBTOOLS(MdbExportAvailable(), "mdb-export");
  auto path = testsupport::AccessDataDir() / GetParam();
  mdb::Database db =
      mdb::Database::Open(testsupport::MakeMemoryFile(testsupport::LoadBytes(path)), path.string());
  for (const mdb::CatalogEntry* entry : db.Tables()) {
    SCOPED_TRACE(entry->name);
    mdb::Table table = db.OpenTable(entry->name);
    std::vector<mdb::Row> ours = table.ReadAll();
    std::vector<CsvRow> theirs = ParseCsv(RunMdbExport(path, entry->name));
    ASSERT_FALSE(theirs.empty());
    const auto& columns = table.definition().columns;
    ASSERT_EQ(theirs[0].size(), columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) EXPECT_EQ(theirs[0][c].text, columns[c].name);
    theirs.erase(theirs.begin());
    ASSERT_EQ(ours.size(), theirs.size());
    std::vector<bool> matched(theirs.size(), false);
    for (std::size_t r = 0; r < ours.size(); ++r) {
      if (!HasOverflowRows(path)) {
        std::string why = CompareRow(ours[r], theirs[r], table.definition());
        EXPECT_EQ(why, "") << "row " << r;
        continue;
      }
      bool found = false;
      for (std::size_t k = 0; k < theirs.size() && !found; ++k) {
        if (!matched[k] && CompareRow(ours[r], theirs[k], table.definition()).empty()) {
          matched[k] = found = true;
        }
      }
      EXPECT_TRUE(found) << "row " << r << " has no equal row in mdbtools' export";
    }
  }
}

std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(testsupport::AccessDataDir())) return {"(none)"};
  for (const auto& p : testsupport::AccessDatabases()) {
    names.push_back(p.filename().string());
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(SampleDatabases, MdbtoolsComparison, ::testing::ValuesIn(SampleNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
