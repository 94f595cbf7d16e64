// mdbtool compact: every Access sample rewritten into a fresh file checks
// clean and dumps as the original (layout aside; relationships, which the
// engine does not write, left out of both). A file with leaked and freed
// pages shrinks and keeps its autonumber counters; compacting in place
// replaces the file in one step, and is refused, leaving the file as it
// was, when it would lose objects.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "compact.h"
#include "dump_json.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/column_design.h"
#include "support/failure_matchers.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Dump keys for where the engine placed columns and B-trees. A rewrite chooses them afresh, so
// both dumps lose them before they are compared.
constexpr const char* kLayoutKeys[] = {"column_number", "var_index", "fixed_offset", "root_page",
                                       "physical_index"};

// The dump as a rewrite must keep it.
json Comparable(json dump) {
  // Foreign-key indexes are dropped whole, and layout keys are erased from the rest and from every
  // column. Both dumps go through the same steps, so a table with no "indexes" key gets an empty
  // array in each.
  for (json& table : dump.at("tables")) {
    json indexes = json::array();
    for (json& index : table["indexes"]) {
      if (index.value("foreign_key", false)) continue;
      for (const char* key : kLayoutKeys) index.erase(key);
      indexes.push_back(index);
    }
    table["indexes"] = indexes;
    for (json& column : table["columns"])
      for (const char* key : kLayoutKeys) column.erase(key);
  }
  return dump;
}

// The dump of a file, which must check clean when `checked` is set.
json DumpOf(platform::MemoryEnv& env, const std::string& path, bool checked) {
  mdb::Database db = mdb::Database::Open(env, path);
  // The original is dumped with `checked` false (see ChecksCleanAndDumpsAsTheOriginal); only the
  // rewritten file has to come through CheckDatabase without findings.
  if (checked)
    for (const mdb::Finding& finding : mdb::CheckDatabase(db))
      ADD_FAILURE() << path << ": " << finding.object << ": page " << finding.page << ": "
                    << finding.problem;
  // Rows are included, so the comparison covers the data as well as the definitions.
  return mdbtool::DumpJson(db, "", true);
}

std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  // Without the data folder, one placeholder name keeps the parameterized suite from being empty;
  // its test then stops at ORLIX_REQUIRE_DIR.
  if (!std::filesystem::is_directory(testsupport::AccessDataDir())) return {"(none)"};
  for (const auto& p : testsupport::AccessDatabases()) names.push_back(p.filename().string());
  return names;
}

class CompactSample : public ::testing::TestWithParam<std::string> {};

TEST_P(CompactSample, ChecksCleanAndDumpsAsTheOriginal) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const auto path = testsupport::AccessDataDir() / GetParam();
  const std::vector<std::byte> bytes = testsupport::LoadBytes(path);
  platform::MemoryEnv env;
  env.PutFile("/in.mdb", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const json original = Comparable(DumpOf(env, "/in.mdb", false));

  mdbtool::CompactDatabase(env, "/in.mdb", "/out.mdb");
  EXPECT_EQ(Comparable(DumpOf(env, "/out.mdb", true)), original);
  // The rewrite may be at most 4096 bytes larger than the sample, e.g. a 200704-byte file compacts
  // to 204800 bytes at most.
  EXPECT_LE(env.ReadWholeFile("/out.mdb")->size(), bytes.size() + 4096);
}

INSTANTIATE_TEST_SUITE_P(AccessSamples, CompactSample, ::testing::ValuesIn(SampleNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           // gtest parameter names take only letters, digits and '_', so
                           // "testV1997.mdb" becomes "testV1997_mdb".
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

using testsupport::Column;

// Items(ID autonumber, Name Memo) numbered to 40 with only 1 to 10 left, and
// a second table, filled and deleted, whose pages are free.
void MakeShrunk(platform::MemoryEnv& env, const std::string& path) {
  mdb::Database db = mdb::Database::Create(env, path, mdb::JetVersion::kJet4);
  for (const char* name : {"Items", "Gone"}) {
    db.CreateTable(
        {name, {Column("ID", mdb::ColumnType::kLong), Column("Name", mdb::ColumnType::kMemo)}, {}});
  }
  db.BeginTransaction();
  mdb::Table gone = db.OpenTable("Gone");
  // 300 rows of 500-byte memos, about 150000 bytes of text, fill many pages. Deleting the table
  // below frees them, so freed pages are most of the file when the size is checked later.
  for (int i = 0; i < 300; ++i) gone.Insert({std::int32_t{i}, mdb::Memo{std::string(500, 'g')}});
  db.CommitTransaction();
  db.DeleteTable("Gone");
}

TEST(Compact, ReclaimsFreePagesAndKeepsAutonumberCounters) {
  platform::MemoryEnv env;
  MakeShrunk(env, "/db.mdb");
  {
    // The block closes this Database before the file's size and dump are read below.
    mdb::Database db = mdb::Database::Open(env, "/db.mdb", mdb::Access::kReadWrite);
    mdb::TableDesign design{"Counted", {Column("ID", mdb::ColumnType::kLong)}, {}};
    design.columns[0].autonumber = true;
    db.CreateTable(design);
    mdb::Table table = db.OpenTable("Counted");
    std::vector<mdb::RowPointer> rows;
    // Inserting Null into the autonumber column lets the table number the rows 1 to 40; the loop
    // below deletes rows[10] to rows[39], leaving IDs 1 to 10.
    for (int i = 0; i < 40; ++i) rows.push_back(table.Insert({mdb::Null{}}));
    for (int i = 10; i < 40; ++i) table.Delete(rows[i]);
  }
  const std::size_t before = env.ReadWholeFile("/db.mdb")->size();
  const json original = Comparable(DumpOf(env, "/db.mdb", true));

  // An empty output path compacts the file in place.
  mdbtool::CompactDatabase(env, "/db.mdb", "");
  // The file must end up under half its size before compaction, which only happens if the freed
  // pages are left out.
  EXPECT_LT(env.ReadWholeFile("/db.mdb")->size(), before / 2);
  EXPECT_EQ(Comparable(DumpOf(env, "/db.mdb", true)), original);
  EXPECT_FALSE(env.Stat("/db.mdb.build-tmp"));
  mdb::Database db = mdb::Database::Open(env, "/db.mdb", mdb::Access::kReadWrite);
  mdb::Table table = db.OpenTable("Counted");
  mdb::Row stored;
  table.Insert({mdb::Null{}}, &stored);
  // The next ID is 41, not 11: the counter survives compaction even though the highest remaining
  // ID is 10.
  EXPECT_EQ(stored[0], mdb::Value{std::int32_t{41}});
}

TEST(Compact, RefusesWhatWouldLoseObjectsOrOverwriteAFile) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const std::vector<std::byte> bytes =
      testsupport::LoadBytes(testsupport::AccessDataDir() / "queryTestV2000.mdb");
  const std::string original(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  platform::MemoryEnv env;
  env.PutFile("/q.mdb", original);
  // The sample holds a query that compact does not carry over, and NotKeptByCompact lists it by
  // name.
  EXPECT_THAT(mdbtool::NotKeptByCompact(env, "/q.mdb"),
              ::testing::Contains(HasSubstr("SelectQuery")));
  // In place, that loss makes compact throw failure 5 rather than replace the file.
  EXPECT_THAT([&] { mdbtool::CompactDatabase(env, "/q.mdb", ""); },
              testsupport::ThrowsFailure(5, HasSubstr("give OUT")));
  env.PutFile("/taken.mdb", "x");
  // An output path that already exists is refused with 3204, whether or not objects would be lost.
  EXPECT_THAT([&] { mdbtool::CompactDatabase(env, "/q.mdb", "/taken.mdb"); },
              testsupport::ThrowsFailure(3204));
  // Neither refusal touched the source or the existing output, and neither left a temporary file
  // beside them.
  EXPECT_TRUE(*env.ReadWholeFile("/q.mdb") == original);
  EXPECT_EQ(*env.ReadWholeFile("/taken.mdb"), "x");
  EXPECT_FALSE(env.Stat("/q.mdb.build-tmp"));
  EXPECT_FALSE(env.Stat("/taken.mdb.build-tmp"));
}

}  // namespace
