// The query texts the program builds, word for word, on a preset table where
// they match no row, one row and several rows; values holding quotes, empty
// values, and the edits the program makes through the results.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "platform/error.h"
#include "support/failure_matchers.h"
#include "support/small_db.h"

namespace {

using jettest::Long;
using jettest::Text;
using mdb::ColumnType;

// Wraps the text values in the built queries; a value that itself holds this character ends the
// literal early, and the tests expect failure 3075.
constexpr char kQ = '"';

// Reads every column of Source_PRESET_DEFS by ID; TemplateQueryReadsRowsInIdOrder swaps the
// "Source_" prefix to run the same text on the other tables.
std::string TemplateQuery() {
  return "SELECT Source_PRESET_DEFS.* From Source_PRESET_DEFS ORDER BY Source_PRESET_DEFS.ID";
}

// old_name is inserted between double quotes as it stands, so a single quote such as in O'Hara
// passes through, while a double quote breaks the statement.
std::string VarNameQuery(const std::string& old_name) {
  return "SELECT PRESET_DEFS.* From PRESET_DEFS WHERE (((PRESET_DEFS.Var_Name)=" +
         std::string(1, kQ) + old_name + kQ + "))";
}

// Lists fourteen fixed columns, then appends additional_sql just before FROM, so it must be empty
// or start with a comma; machine_type and var_name are quoted, offset is not, so "5.0" still
// matches 5 and an empty offset makes the statement fail.
std::string TakeoverQuery(const std::string& machine_type, const std::string& var_name,
                          const std::string& offset, const std::string& additional_sql) {
  return std::string("SELECT PRESET_DEFS.ID, PRESET_DEFS.machine_type, PRESET_DEFS.type,") +
         " PRESET_DEFS.var_name, PRESET_DEFS.category_id, PRESET_DEFS.isBitArray," +
         " PRESET_DEFS.offset_or_bitno, PRESET_DEFS.text, PRESET_DEFS.page_name," +
         " PRESET_DEFS.abs_min, PRESET_DEFS.abs_max, PRESET_DEFS.min, PRESET_DEFS.max," +
         " PRESET_DEFS.pass" + additional_sql + " From PRESET_DEFS " +
         " WHERE (((PRESET_DEFS.machine_type)=" + kQ + machine_type + kQ + ")" +
         " AND ((PRESET_DEFS.var_name)=" + kQ + var_name + kQ + ") " +
         " AND ((PRESET_DEFS.offset_or_bitno)=" + offset + "));";
}

// All four tables share this 16-column design; a row's index is a column's place here, so part is
// 14 and speed is 15, the two columns that are not in the takeover's fixed list.
mdb::TableDesign PresetDesign(const std::string& name) {
  using jettest::Column;
  return {name,
          {Column("ID", ColumnType::kLong), Column("machine_type", ColumnType::kText, 50),
           Column("type", ColumnType::kLong), Column("var_name", ColumnType::kText, 100),
           Column("category_id", ColumnType::kLong), Column("isBitArray", ColumnType::kBoolean),
           Column("offset_or_bitno", ColumnType::kLong), Column("text", ColumnType::kText, 255),
           Column("page_name", ColumnType::kText, 50), Column("abs_min", ColumnType::kDouble),
           Column("abs_max", ColumnType::kDouble), Column("min", ColumnType::kDouble),
           Column("max", ColumnType::kDouble), Column("pass", ColumnType::kLong),
           Column("part", ColumnType::kLong), Column("speed", ColumnType::kDouble)},
          {}};
}

// Only ID, machine type, variable name and offset differ between rows; part is always 1 and speed
// 0.5, which the field tests read back.
mdb::Row PresetRow(std::int32_t id, mdb::Value machine_type, const char* var_name,
                   std::int32_t offset) {
  return {Long(id),     std::move(machine_type),
          Long(1),      Text(var_name),
          Long(2),      false,
          Long(offset), Text("t"),
          Text("p"),    0.0,
          100.0,        1.0,
          99.0,         Long(0),
          Long(1),      0.5};
}

// Rows 1, 4 and 8 agree in machine type, variable name and offset (8 in
// other letter case); 6 has no machine type.
std::vector<mdb::Row> PresetRows() {
  // Worked match: VarNameQuery("Speed") finds 1, 2, 3, 4 and 8 (8 through letter case), and the
  // takeover for M1/Speed/1 finds 1, 4 and 8.
  return {PresetRow(1, Text("M1"), "Speed", 1),  PresetRow(2, Text("M1"), "Speed", 2),
          PresetRow(3, Text("M2"), "Speed", 1),  PresetRow(4, Text("M1"), "Speed", 1),
          PresetRow(5, Text("M3"), "Temp", 3),   PresetRow(6, mdb::Null{}, "Temp", 3),
          PresetRow(7, Text("M1"), "O'Hara", 5), PresetRow(8, Text("m1"), "SPEED", 1)};
}

// Source_PRESET_DEFS stores IDs 10, 5, 7 so the ORDER BY has a visible effect; Empty_ and One_
// give the no-row and one-row cases.
class PresetQueriesTest : public ::testing::Test {
 protected:
  PresetQueriesTest() {
    db.AddTable(PresetDesign("PRESET_DEFS"), PresetRows());
    db.AddTable(PresetDesign("Source_PRESET_DEFS"),
                {PresetRow(10, Text("###machine"), "a", 1), PresetRow(5, Text("x"), "b", 2),
                 PresetRow(7, Text("y"), "c", 3)});
    db.AddTable(PresetDesign("Empty_PRESET_DEFS"));
    db.AddTable(PresetDesign("One_PRESET_DEFS"), {PresetRow(3, Text("z"), "d", 4)});
  }

  // Opens its own connection for each query; when RecordCount is 0 it checks EndOfFile and returns
  // without MoveFirst, otherwise it walks from the first row and checks that the count equals the
  // rows walked.
  std::vector<std::int32_t> Ids(const std::string& sql) {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset rs = database.OpenRecordset(sql);
    std::vector<std::int32_t> ids;
    if (rs.RecordCount() == 0) {
      EXPECT_TRUE(rs.EndOfFile());
      return ids;
    }
    rs.MoveFirst();
    while (!rs.EndOfFile()) {
      ids.push_back(std::get<std::int32_t>(rs.Fields("ID").GetValue()));
      rs.MoveNext();
    }
    EXPECT_EQ(static_cast<std::size_t>(rs.RecordCount()), ids.size());
    rs.Close();
    database.Close();
    return ids;
  }

  // Opens a recordset of the query on a connection of its own.
  void OpenQuery(const std::string& sql) {
    // The recordset is dropped at once; callers check only whether opening throws.
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    database.OpenRecordset(sql);
  }

  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(PresetQueriesTest, TemplateQueryReadsRowsInIdOrder) {
  // Stored as 10, 5, 7 and read back ordered by ID.
  EXPECT_EQ(Ids(TemplateQuery()), (std::vector<std::int32_t>{5, 7, 10}));
  auto on = [](const std::string& prefix) {
    std::string sql = TemplateQuery();
    // Replaces every "Source_" (7 characters), three in the template, so no reference to the
    // source table is left.
    for (std::size_t at; (at = sql.find("Source_")) != std::string::npos;) {
      sql.replace(at, 7, prefix);
    }
    return sql;
  };
  EXPECT_EQ(Ids(on("Empty_")), std::vector<std::int32_t>{});
  EXPECT_EQ(Ids(on("One_")), std::vector<std::int32_t>{3});
  // Every field of the table, in its order, with the stored values.
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset rs = database.OpenRecordset(TemplateQuery());
  // All 16 design columns come back in design order, the last being speed.
  ASSERT_EQ(rs.FieldCount(), 16);
  EXPECT_EQ(rs.Fields(std::int16_t{15}).Name(), "speed");
  rs.MoveFirst();
  for (std::int16_t f = 0; f < rs.FieldCount(); ++f) {
    // The first row in ID order is ID 5, so each field is compared with the row it was built from.
    EXPECT_EQ(rs.Fields(f).GetValue(), PresetRow(5, Text("x"), "b", 2)[f]) << f;
  }
}

TEST_F(PresetQueriesTest, VarNameQueryMatchesWithoutLetterCase) {
  EXPECT_EQ(Ids(VarNameQuery("Nope")), std::vector<std::int32_t>{});
  EXPECT_EQ(Ids(VarNameQuery("O'Hara")), std::vector<std::int32_t>{7});
  // Row 6 has a Null machine type, which this query does not look at.
  EXPECT_EQ(Ids(VarNameQuery("temp")), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(Ids(VarNameQuery("Speed")), (std::vector<std::int32_t>{1, 2, 3, 4, 8}));
  // No row has an empty variable name, so the empty value matches nothing.
  EXPECT_EQ(Ids(VarNameQuery("")), std::vector<std::int32_t>{});
  EXPECT_THAT([&] { OpenQuery(VarNameQuery("Sp\"eed")); }, testsupport::ThrowsFailure(3075));
  EXPECT_THAT([&] { OpenQuery(VarNameQuery("a\"b")); }, testsupport::ThrowsFailure(3075));
}

// The name-form change: every matching row is edited in turn, and the
// next query sees the new names.
TEST_F(PresetQueriesTest, EditingEveryMatchRenamesTheRows) {
  {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset rs = database.OpenRecordset(VarNameQuery("Speed"));
    // Each matching row is edited and stored with Update before MoveNext moves on.
    ASSERT_GT(rs.RecordCount(), 0);
    rs.MoveFirst();
    while (!rs.EndOfFile()) {
      rs.Edit();
      rs.Fields("var_name").SetValue(Text("M1.Speed"));
      rs.Update();
      rs.MoveNext();
    }
    rs.Close();
    database.Close();
  }
  // After the rename no row matches the old name, and all five match the new one in lower case.
  EXPECT_EQ(Ids(VarNameQuery("Speed")), std::vector<std::int32_t>{});
  EXPECT_EQ(Ids(VarNameQuery("m1.speed")), (std::vector<std::int32_t>{1, 2, 3, 4, 8}));
  std::vector<mdb::Row> stored = db.Stored("PRESET_DEFS");
  ASSERT_EQ(stored.size(), 8u);
  // Indexes are positions in PresetRows: 0 to 3 are IDs 1 to 4 and 7 is ID 8; column 3 is
  // var_name.
  for (std::size_t i : {0u, 1u, 2u, 3u, 7u}) EXPECT_EQ(stored[i][3], Text("M1.Speed")) << i;
  EXPECT_EQ(stored[4][3], Text("Temp"));
  EXPECT_EQ(stored[6][3], Text("O'Hara"));
}

TEST_F(PresetQueriesTest, TakeoverQueryMatchesAllThreeFields) {
  const std::string part = ", PRESET_DEFS.part";
  struct Case {
    const char* machine_type;
    const char* var_name;
    const char* offset;
    std::vector<std::int32_t> ids;
  };
  // The "5.0" offset matches row 7 because the offset is compared as a number.
  const Case cases[] = {
      {"M2", "Speed", "1", {3}},  {"M1", "Speed", "1", {1, 4, 8}}, {"m1", "speed", "2", {2}},
      {"M1", "Speed", "9", {}},   {"M3", "Speed", "1", {}},        {"M3", "Temp", "3", {5}},
      {"", "Temp", "3", {}},  // an empty value matches no Null
      {"M1", "O'Hara", "5", {7}}, {"M1", "O'Hara", "5.0", {7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ids(TakeoverQuery(c.machine_type, c.var_name, c.offset, part)), c.ids)
        << c.machine_type << "/" << c.var_name << "/" << c.offset;
  }
}

TEST_F(PresetQueriesTest, TakeoverQueryFieldsAndRefusals) {
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset one =
      database.OpenRecordset(TakeoverQuery("M2", "Speed", "1", ", PRESET_DEFS.part"));
  // Fourteen fixed columns plus part.
  EXPECT_EQ(one.FieldCount(), 15);
  EXPECT_EQ(one.Fields(std::int16_t{14}).Name(), "part");
  jet::Recordset two = database.OpenRecordset(
      TakeoverQuery("M2", "Speed", "1", ", PRESET_DEFS.part, PRESET_DEFS.speed"));
  EXPECT_EQ(two.FieldCount(), 16);
  two.MoveFirst();
  EXPECT_EQ(two.Fields("speed").GetValue(), jet::Value{0.5});
  // The same column listed twice gives two fields.
  jet::Recordset twice = database.OpenRecordset(
      TakeoverQuery("M2", "Speed", "1", ", PRESET_DEFS.part, PRESET_DEFS.part"));
  // Listing part twice adds a sixteenth field, and it holds part's value 1.
  EXPECT_EQ(twice.FieldCount(), 16);
  EXPECT_EQ(twice.Fields(std::int16_t{15}).GetValue(), Long(1));
  // A quote in a value, an empty offset, a field the table lacks, an empty
  // item of the additional list.
  EXPECT_THAT([&] { OpenQuery(TakeoverQuery("M\"1", "Speed", "1", ", PRESET_DEFS.part")); },
              testsupport::ThrowsFailure(3075));
  EXPECT_THAT([&] { OpenQuery(TakeoverQuery("M1", "Sp\"eed", "1", ", PRESET_DEFS.part")); },
              testsupport::ThrowsFailure(3075));
  // An empty offset leaves nothing after the equals sign.
  EXPECT_THAT([&] { OpenQuery(TakeoverQuery("M1", "Speed", "", ", PRESET_DEFS.part")); },
              testsupport::ThrowsFailure(3075));
  // The table has no temp column; the test expects failure 3061.
  EXPECT_THAT(
      [&] { OpenQuery(TakeoverQuery("M1", "Speed", "1", ", PRESET_DEFS.part, PRESET_DEFS.temp")); },
      testsupport::ThrowsFailure(3061));
  // A trailing "PRESET_DEFS." with no column after it; the test expects failure 3141.
  EXPECT_THAT(
      [&] { OpenQuery(TakeoverQuery("M1", "Speed", "1", ", PRESET_DEFS.part, PRESET_DEFS.")); },
      testsupport::ThrowsFailure(3141));
  // An empty additional list leaves only the fourteen fixed columns and opens without error.
  EXPECT_NO_THROW(OpenQuery(TakeoverQuery("M1", "Speed", "1", "")));
}

// The takeover writes the first match only; the other rows keep their values.
TEST_F(PresetQueriesTest, EditOfFirstMatchWritesOneBaseRow) {
  {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset rs =
        database.OpenRecordset(TakeoverQuery("M1", "Speed", "1", ", PRESET_DEFS.part"));
    // No MoveFirst: Edit works on the current row, which must be the first match, ID 1.
    ASSERT_GT(rs.RecordCount(), 0);
    rs.Edit();
    rs.Fields("abs_min").SetValue(-5.0);
    // An Integer and, below, a Text go into Double fields; the expected row shows them stored as
    // 50.0 and 2.0.
    rs.Fields("abs_max").SetValue(std::int16_t{50});
    rs.Fields("min").SetValue(Text("2"));
    rs.Fields("max").SetValue(mdb::Null{});
    rs.Fields("pass").SetValue(Long(1234));
    rs.Update();
    rs.Close();
    database.Close();
  }
  // Only row index 0 (ID 1) changes, in columns 9 to 13 (abs_min to pass); rows 4 and 8 also match
  // but keep their values.
  std::vector<mdb::Row> expected = PresetRows();
  expected[0][9] = -5.0;
  expected[0][10] = 50.0;
  expected[0][11] = 2.0;
  expected[0][12] = mdb::Null{};
  expected[0][13] = Long(1234);
  EXPECT_EQ(db.Stored("PRESET_DEFS"), expected);
}

}  // namespace
