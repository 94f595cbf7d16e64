// The takeover finds the rebuilt row of a previous row by all three of
// machine_type, var_name and offset_or_bitno: rows that agree in two of them
// and differ in the third each get exactly their own previous limits.

#include "takeover/takeover_machine_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "jet/support/small_db.h"
#include "mdb/database.h"
#include "presets/database_engine.h"
#include "shell/run_fixture.h"

namespace {

constexpr char kPreviousDb[] = "D:\\Plant\\316_Orlix\\316_Orlix.mdb";
constexpr char kRebuiltDb[] = "D:\\Plant\\316_Orlix\\316_Orlix_Source.mdb";
constexpr char kPresetDefs[] = "PRESET_DEFS";

// The key of a preset row and the number its limit values are made from
// (0: the values a rebuild generates).
struct KeyedRow {
  const char* machine_type;
  const char* var_name;
  std::int32_t offset_or_bitno;
  int limits;
};

// Each row after the first differs from it in one key field only.
const std::vector<KeyedRow>& PreviousRows() {
  static const std::vector<KeyedRow> rows = {
      {"Glue unit M1", "M1_Speed", 0, 1},
      {"Glue unit M1", "M1_Speed", 8, 2},  // another offset_or_bitno
      {"Glue unit M2", "M1_Speed", 0, 3},  // another machine_type
      {"Glue unit M1", "M1_Delay", 0, 4},  // another var_name
  };
  return rows;
}

using jettest::Column;

mdb::TableDesign PresetDefs() {
  using mdb::ColumnType;
  return {kPresetDefs,
          {Column("ID", ColumnType::kLong), Column("machine_type", ColumnType::kText, 50),
           Column("type", ColumnType::kInteger), Column("var_name", ColumnType::kText, 100),
           Column("category_id", ColumnType::kLong), Column("isBitArray", ColumnType::kBoolean),
           Column("offset_or_bitno", ColumnType::kLong), Column("text", ColumnType::kText, 100),
           Column("page_name", ColumnType::kText, 50), Column("abs_min", ColumnType::kSingle),
           Column("abs_max", ColumnType::kSingle), Column("min", ColumnType::kDouble),
           Column("max", ColumnType::kDouble), Column("pass", ColumnType::kInteger)},
          {}};
}

constexpr std::size_t kFirstLimit = 9;  // abs_min, abs_max, min, max, pass

std::vector<mdb::Value> Limits(int k) {
  return {static_cast<float>(k), static_cast<float>(100 + k), k + 0.25, 50 + k + 0.5,
          static_cast<std::int16_t>(k)};
}

mdb::Row PresetRow(std::int32_t id, const KeyedRow& key, int limits, const char* text) {
  mdb::Row row = {
      id,    mdb::Text{key.machine_type}, std::int16_t{4}, mdb::Text{key.var_name}, std::int32_t{1},
      false, key.offset_or_bitno,         mdb::Text{text}, mdb::Text{"Line"}};
  for (mdb::Value& limit : Limits(limits)) row.push_back(std::move(limit));
  return row;
}

void WriteTable(platform::Env& env, const char* path, const std::vector<mdb::Row>& rows) {
  mdb::Database db = mdb::Database::Create(env, path, mdb::JetVersion::kJet4);
  db.CreateTable(PresetDefs());
  mdb::Table table = db.OpenTable(kPresetDefs);
  for (const mdb::Row& row : rows) table.Insert(row);
}

using TakeoverKeyFields = testrun::RunFixture;

TEST_F(TakeoverKeyFields, EachRebuiltRowGetsTheLimitsOfItsOwnPreviousRow) {
  std::vector<mdb::Row> previous;
  for (std::size_t i = 0; i < PreviousRows().size(); ++i) {
    const KeyedRow& key = PreviousRows()[i];
    previous.push_back(PresetRow(static_cast<std::int32_t>(i + 1), key, key.limits, "edited"));
  }
  WriteTable(env, kPreviousDb, previous);

  // The rebuild holds the same keys in the other order, then a row that has
  // no previous counterpart; all with generated limits.
  std::vector<KeyedRow> rebuilt_keys(PreviousRows().rbegin(), PreviousRows().rend());
  rebuilt_keys.push_back({"Glue unit M1", "M1_Speed", 16, 0});
  std::vector<mdb::Row> rebuilt;
  for (std::size_t i = 0; i < rebuilt_keys.size(); ++i) {
    rebuilt.push_back(PresetRow(static_cast<std::int32_t>(i + 1), rebuilt_keys[i], 0, "fresh"));
  }
  WriteTable(env, kRebuiltDb, rebuilt);

  {
    jet::Engine& engine = presets::DatabaseEngine(state);
    jet::Database previous_db = engine.OpenDatabase(kPreviousDb);
    jet::Database rebuilt_db = engine.OpenDatabase(kRebuiltDb);
    std::optional<jet::Recordset> previous_rows = previous_db.OpenRecordset(kPresetDefs);
    takeover::TakeoverMachineCopyMDBData(state, &rebuilt_db, previous_rows);
    EXPECT_FALSE(previous_rows.has_value());
    rebuilt_db.Close();
    previous_db.Close();
  }
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_EQ(Bytes(testrun::kErrorLog), "<absent>");

  const std::vector<mdb::Row> result =
      mdb::Database::Open(env, kRebuiltDb).OpenTable(kPresetDefs).ReadAll();
  ASSERT_EQ(result.size(), rebuilt_keys.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    const KeyedRow& key = rebuilt_keys[i];
    // The five limits are the previous row's; every other field as rebuilt.
    mdb::Row expected = PresetRow(static_cast<std::int32_t>(i + 1), key, key.limits, "fresh");
    EXPECT_EQ(result[i], expected)
        << key.machine_type << " / " << key.var_name << " / " << key.offset_or_bitno;
    EXPECT_EQ(std::vector<mdb::Value>(result[i].begin() + kFirstLimit, result[i].end()),
              Limits(key.limits))
        << key.machine_type << " / " << key.var_name << " / " << key.offset_or_bitno;
  }
}

}  // namespace
