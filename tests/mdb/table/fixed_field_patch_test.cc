// Changing some columns of a stored row with UpdateColumns leaves the file
// byte for byte as Update of the whole row leaves it: fixed-length values
// written where they lie (numbers, dates, Yes/No, to and from Null), and
// changes that cannot be made there (indexed or variable-length columns)
// made by a whole update. Jet 3 and Jet 4.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/support/row_write.h"
#include "mdb/table/fixed_field_patch.h"
#include "mdb/table/table_design.h"
#include "platform/memory_env.h"
#include "support/column_design.h"

namespace {

using mdb::ColumnType;

constexpr const char* kPath = "/patch.mdb";

using testsupport::Column;

// Columns: 0 Id (autonumber), 1 Flag, 2 B, 3 I, 4 L, 5 S, 6 D, 7 C, 8 T,
// 9 Name (Text), 10 Key (Long). Without indexes: a whole update takes a row
// out of its indexes and puts it back, which adds to their entry counts.
mdb::TableDesign Design(std::vector<mdb::IndexDesign> indexes = {}) {
  mdb::ColumnDesign id = Column("Id", ColumnType::kLong);
  id.autonumber = true;
  return {"P",
          {id, Column("Flag", ColumnType::kBoolean), Column("B", ColumnType::kByte),
           Column("I", ColumnType::kInteger), Column("L", ColumnType::kLong),
           Column("S", ColumnType::kSingle), Column("D", ColumnType::kDouble),
           Column("C", ColumnType::kCurrency), Column("T", ColumnType::kDateTime),
           Column("Name", ColumnType::kText, 20), Column("Key", ColumnType::kLong)},
          std::move(indexes)};
}

mdb::Row FirstRow() {
  return {mdb::Null{},    true, std::uint8_t{7},      mdb::Null{},        std::int32_t{-40},
          1.5f,           2.25, mdb::Currency{12345}, mdb::Date{40000.5}, mdb::Text{"first"},
          std::int32_t{3}};
}

struct Case {
  std::string name;
  std::vector<std::size_t> changed;
  mdb::Row values;  // for the changed columns, in order
  bool in_place;    // the change can be written where the values lie
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Case> Cases() {
  return {
      {"Numbers", {5, 6, 3}, {-0.5f, 1e300, std::int16_t{-2}}, true},
      {"ToAndFromNull", {3, 6, 8}, {std::int16_t{9}, mdb::Null{}, mdb::Null{}}, true},
      {"YesNo", {1}, {false}, true},
      {"Currency", {7, 2}, {mdb::Currency{-1}, std::uint8_t{255}}, true},
      {"Autonumber", {0}, {std::int32_t{1}}, false},
      {"Text", {9}, {mdb::Text{"a longer name"}}, false},
      {"FixedAndText", {4, 9}, {std::int32_t{5}, mdb::Text{"x"}}, false},
  };
}

class FixedFieldPatch : public ::testing::TestWithParam<std::tuple<mdb::JetVersion, Case>> {};

TEST_P(FixedFieldPatch, GivesTheBytesOfAWholeUpdate) {
  const auto& [version, c] = GetParam();
  platform::MemoryEnv whole_env;
  mdb::Database::Create(whole_env, kPath, version);
  mdb::RowPointer at;
  {
    mdb::Database db = mdb::Database::Open(whole_env, kPath, mdb::Access::kReadWrite);
    db.CreateTable(Design());
    mdb::Table table = db.OpenTable("P");
    at = table.Insert(FirstRow());
    mdb::Row second = FirstRow();
    second[9] = mdb::Text{"second"};
    table.Insert(second);
  }
  platform::MemoryEnv patched_env;
  patched_env.ReplaceWholeFile(kPath, *whole_env.ReadWholeFile(kPath));

  mdb::Row row = FirstRow();
  row[0] = std::int32_t{1};
  for (std::size_t i = 0; i < c.changed.size(); ++i) row[c.changed[i]] = c.values[i];
  {
    mdb::Database db = mdb::Database::Open(whole_env, kPath, mdb::Access::kReadWrite);
    db.OpenTable("P").Update(at, row);
  }
  mdb::Row stored;
  {
    mdb::Database db = mdb::Database::Open(patched_env, kPath, mdb::Access::kReadWrite);
    mdb::Table table = db.OpenTable("P");
    std::vector<mdb::FieldPatch> patches;
    for (std::size_t column : c.changed) patches.push_back({column, {}});
    EXPECT_EQ(mdb::PatchableColumns(table.definition(), patches), c.in_place);
    table.UpdateColumns(at, row, c.changed, &stored);
    EXPECT_EQ(mdbtest::NewFindings(db), "");
  }
  EXPECT_TRUE(*patched_env.ReadWholeFile(kPath) == *whole_env.ReadWholeFile(kPath));
  mdb::Database db = mdb::Database::Open(patched_env, kPath);
  EXPECT_EQ(db.OpenTable("P").ReadRow(at), stored);
}

// A column in an index is changed by a whole update, which keeps the index.
TEST(FixedFieldPatchIndexed, IsLeftToAWholeUpdate) {
  platform::MemoryEnv env;
  mdb::Database::Create(env, kPath, mdb::JetVersion::kJet4);
  mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
  db.CreateTable(Design({{"ByKey", {{"Key", true}}}}));
  mdb::Table table = db.OpenTable("P");
  const mdb::RowPointer at = table.Insert(FirstRow());
  EXPECT_FALSE(mdb::PatchableColumns(table.definition(), std::vector<mdb::FieldPatch>{{10, {}}}));
  EXPECT_TRUE(mdb::PatchableColumns(table.definition(), std::vector<mdb::FieldPatch>{{6, {}}}));
  mdb::Row row = *table.ReadRow(at);
  row[10] = std::int32_t{99};
  row[6] = 0.125;
  const std::vector<std::size_t> changed = {6, 10};
  table.UpdateColumns(at, row, changed);
  EXPECT_EQ(table.ReadRow(at), row);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedFieldPatch,
    ::testing::Combine(::testing::Values(mdb::JetVersion::kJet4, mdb::JetVersion::kJet3),
                       ::testing::ValuesIn(Cases())),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == mdb::JetVersion::kJet4 ? "Jet4" : "Jet3") +
             std::get<1>(info.param).name;
    });

}  // namespace
