// Opening databases and working with recordsets: table-type and dynaset
// recordsets, fields, moving, adding and editing rows, and the DAO numbers
// of refused operations. Each test runs on a Jet 3 and a Jet 4 file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "platform/error.h"
#include "support/expect_dao.h"
#include "support/failure_matchers.h"
#include "support/jet_version_printer.h"
#include "support/small_db.h"

namespace {

using jettest::Long;
using jettest::Text;
using mdb::ColumnType;

using jettest::ExpectDao;

// Name holds at most 10 characters, which RefusedValuesAndUpdatesLeaveTheTable tests with eleven.
mdb::TableDesign ItemsDesign() {
  return {"Items",
          {jettest::Column("ID", ColumnType::kLong), jettest::Column("Name", ColumnType::kText, 10),
           jettest::Column("Note", ColumnType::kText, 20),
           jettest::Column("Amount", ColumnType::kDouble),
           jettest::Column("Flag", ColumnType::kBoolean)},
          {}};
}

// Stored out of ID order (3, 1, 2) so a table recordset can be seen to keep stored order; the row
// with ID 1 holds Nulls in Note and Amount.
std::vector<mdb::Row> ItemsRows() {
  return {{Long(3), Text("c"), Text("n"), 1.5, true},
          {Long(1), Text("a"), mdb::Null{}, mdb::Null{}, false},
          {Long(2), Text("B"), Text("x"), -2.0, true}};
}

// Every test runs once per Jet version, on an Items table and an Empty table with no rows.
class RecordsetTest : public ::testing::TestWithParam<mdb::JetVersion> {
 protected:
  RecordsetTest() : db(GetParam()) {
    db.AddTable(ItemsDesign(), ItemsRows());
    db.AddTable({"Empty", {jettest::Column("ID", ColumnType::kLong)}, {}});
  }

  // Each call opens a new connection through the same engine.
  jet::Database Open() { return engine.OpenDatabase(jettest::SmallDb::kPath); }

  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

INSTANTIATE_TEST_SUITE_P(Versions, RecordsetTest,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

// Returns empty without MoveFirst when already at the end, because MoveFirst on an empty recordset
// is refused; reads "id" in lower case, so it depends on name lookup ignoring case, and it leaves
// the recordset at its end.
std::vector<std::int32_t> WalkIds(jet::Recordset& rs) {
  std::vector<std::int32_t> ids;
  if (rs.EndOfFile()) return ids;
  rs.MoveFirst();
  while (!rs.EndOfFile()) {
    ids.push_back(std::get<std::int32_t>(rs.Fields("id").GetValue()));
    rs.MoveNext();
  }
  return ids;
}

TEST_P(RecordsetTest, TableRecordsetHasExactCountStoredOrderAndEnd) {
  jet::Database database = Open();
  // The name in lower case still opens Items.
  jet::Recordset rs = database.OpenRecordset("items");
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_FALSE(rs.EndOfFile());
  EXPECT_EQ(WalkIds(rs), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_TRUE(rs.EndOfFile());
  // Once past the last row, moving, reading a field and Edit are all refused with 3021.
  ExpectDao(3021, [&] { rs.MoveNext(); });
  ExpectDao(3021, [&] { rs.Fields(0).GetValue(); });
  ExpectDao(3021, [&] { rs.Edit(); });
  rs.MoveFirst();
  EXPECT_EQ(rs.Fields("Note").GetValue(), Text("n"));
  rs.MoveNext();
  // The second stored row (ID 1) gives Null for its Note and false for Flag.
  EXPECT_EQ(rs.Fields("Note").GetValue(), jet::Value{mdb::Null{}});
  EXPECT_EQ(rs.Fields("Flag").GetValue(), jet::Value{false});
  rs.Close();
  database.Close();
}

TEST_P(RecordsetTest, EmptyRecordsetHasNoFirstRecord) {
  jet::Database database = Open();
  jet::Recordset rs = database.OpenRecordset("Empty");
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_TRUE(rs.EndOfFile());
  ExpectDao(3021, [&] { rs.MoveFirst(); });
  ExpectDao(3021, [&] { rs.Edit(); });
  // A query with no matching row behaves like the empty table.
  jet::Recordset query = database.OpenRecordset("SELECT Items.* FROM Items WHERE Items.ID = 9");
  EXPECT_EQ(query.RecordCount(), 0);
  ExpectDao(3021, [&] { query.MoveFirst(); });
}

TEST_P(RecordsetTest, FieldsByPositionOrNameInAnyCase) {
  jet::Database database = Open();
  jet::Recordset rs = database.OpenRecordset("Items");
  ASSERT_EQ(rs.FieldCount(), 5);
  std::vector<std::string> names;
  for (std::int16_t i = 0; i < rs.FieldCount(); ++i) names.push_back(rs.Fields(i).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "Note", "Amount", "Flag"}));
  rs.MoveFirst();
  EXPECT_EQ(rs.Fields("NAME").GetValue(), Text("c"));
  EXPECT_EQ(rs.Fields("aMoUnT").GetValue(), jet::Value{1.5});
  EXPECT_EQ(rs.Fields("amount").Type(), 7);
  EXPECT_EQ(rs.Fields(1).Type(), 10);
  ExpectDao(3265, [&] { rs.Fields("Nope"); });
  // Valid positions are 0 to 4; both 5 and -1 fail with the same number as an unknown name.
  ExpectDao(3265, [&] { rs.Fields(std::int16_t{5}); });
  ExpectDao(3265, [&] { rs.Fields(std::int16_t{-1}); });
}

TEST_P(RecordsetTest, AddNewUpdateStoresConvertedValues) {
  {
    jet::Database database = Open();
    jet::Recordset rs = database.OpenRecordset("Items");
    rs.AddNew();
    rs.Fields("ID").SetValue(std::int16_t{7});  // an Integer into a Long field
    // The whole number is stored as the text "42", and the text "2.25" as the Double 2.25 (see
    // stored[3]).
    rs.Fields("name").SetValue(std::int32_t{42});
    rs.Fields("Amount").SetValue(Text("2.25"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.AddNew();
    rs.Fields("ID").SetValue(Long(8));
    // Only ID is set here; the stored row shows Null in the other fields and false in Flag.
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 5);
    // Added rows come after the stored ones, in the order they were added.
    EXPECT_EQ(WalkIds(rs), (std::vector<std::int32_t>{3, 1, 2, 7, 8}));
    database.Close();
  }
  std::vector<mdb::Row> stored = db.Stored("Items");
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[3], (mdb::Row{Long(7), Text("42"), mdb::Null{}, 2.25, false}));
  EXPECT_EQ(stored[4], (mdb::Row{Long(8), mdb::Null{}, mdb::Null{}, mdb::Null{}, false}));
  // A new connection of the same engine sees the rows.
  jet::Database again = Open();
  EXPECT_EQ(again.OpenRecordset("Items").RecordCount(), 5);
}

TEST_P(RecordsetTest, EditWritesTheRowAndKeepsTheOthers) {
  {
    jet::Database database = Open();
    jet::Recordset rs = database.OpenRecordset("Items");
    // The second stored row, ID 1.
    rs.MoveFirst();
    rs.MoveNext();
    rs.Edit();
    rs.Fields("Name").SetValue(Text("edited"));
    EXPECT_EQ(rs.Fields("Name").GetValue(), Text("edited"));  // the edit buffer
    rs.Update();
    EXPECT_EQ(rs.Fields("Name").GetValue(), Text("edited"));
    EXPECT_EQ(rs.Fields("ID").GetValue(), Long(1));
    // Moving away drops an edit that was not stored.
    rs.Edit();
    rs.Fields("Name").SetValue(Text("dropped"));
    // Moving away drops the pending edit, so the next Update has no edit to store and "dropped"
    // never reaches the table.
    rs.MoveNext();
    ExpectDao(3020, [&] { rs.Update(); });
  }
  std::vector<mdb::Row> expected = ItemsRows();
  expected[1][1] = Text("edited");
  EXPECT_EQ(db.Stored("Items"), expected);
}

// An edit stores the row as its recordset holds it, also when another
// recordset changed that row after the Edit: the fields not set go back to
// what they were at the Edit, whether the set ones could be written in place
// (Amount, Flag) or not (Note).
TEST_P(RecordsetTest, EditOverAnotherRecordsetsChangeStoresTheWholeRow) {
  // Each round opens a new connection and puts Amount and Note back at the end, so both rounds
  // start from ItemsRows.
  for (const char* field : {"Amount", "Note"}) {
    jet::Database database = Open();
    jet::Recordset first = database.OpenRecordset("Items");
    jet::Recordset second = database.OpenRecordset("Items");
    first.MoveFirst();
    second.MoveFirst();
    first.Edit();
    second.Edit();
    second.Fields("Name").SetValue(Text("second"));
    second.Fields("Flag").SetValue(false);
    // first's Update below writes its whole row as it was at its Edit, so second's Name and Flag
    // changes are overwritten.
    second.Update();
    first.Fields(field).SetValue(std::string_view(field) == "Amount" ? mdb::Value{4.0}
                                                                     : mdb::Value{Text("first")});
    first.Update();
    std::vector<mdb::Row> expected = ItemsRows();
    if (std::string_view(field) == "Amount") {
      expected[0][3] = 4.0;
    } else {
      expected[0][2] = Text("first");
    }
    EXPECT_EQ(db.Stored("Items"), expected) << field;
    // first still shows the Name it read at its Edit, not second's value.
    EXPECT_EQ(first.Fields("Name").GetValue(), Text("c")) << field;
    // Put the table back for the next field.
    first.Edit();
    first.Fields("Amount").SetValue(1.5);
    first.Fields("Note").SetValue(Text("n"));
    first.Update();
  }
}

TEST_P(RecordsetTest, RefusedValuesAndUpdatesLeaveTheTable) {
  jet::Database database = Open();
  jet::Recordset rs = database.OpenRecordset("Items");
  rs.MoveFirst();
  // Without Edit or AddNew, both Update and SetValue are refused.
  ExpectDao(3020, [&] { rs.Update(); });
  ExpectDao(3020, [&] { rs.Fields("Name").SetValue(Text("x")); });
  rs.Edit();
  // Eleven characters are refused when the value is set, while exactly ten are accepted.
  ExpectDao(3163, [&] { rs.Fields("Name").SetValue(Text("eleven chars")); });
  rs.Fields("Name").SetValue(Text("ten chars!"));
  // Text that cannot be read as a number is refused when it is set, unlike "2.25" in
  // AddNewUpdateStoresConvertedValues.
  ExpectDao(3421, [&] { rs.Fields("Amount").SetValue(Text("much")); });
  rs.Update();
  // An empty text where the field does not allow one is refused at Update.
  rs.AddNew();
  rs.Fields("ID").SetValue(Long(9));
  rs.Fields("Name").SetValue(Text(""));
  // The refusal keeps the new row pending, so after setting Name to Null the same row can be
  // stored; a single space is accepted.
  ExpectDao(3315, [&] { rs.Update(); });
  rs.Fields("Name").SetValue(mdb::Null{});
  rs.Fields("Note").SetValue(Text(" "));
  rs.Update();
  std::vector<mdb::Row> stored = db.Stored("Items");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0][1], Text("ten chars!"));
  EXPECT_EQ(stored[3], (mdb::Row{Long(9), mdb::Null{}, Text(" "), mdb::Null{}, false}));
}

TEST_P(RecordsetTest, DynasetCountsMatchesAndEditsTheBaseRow) {
  jet::Database database = Open();
  jet::Recordset none = database.OpenRecordset("SELECT Items.* FROM Items WHERE Items.Name=\"z\"");
  EXPECT_EQ(none.RecordCount(), 0);
  EXPECT_TRUE(none.EndOfFile());
  jet::Recordset rs = database.OpenRecordset(
      "SELECT Items.ID, Items.Name FROM Items WHERE Items.Flag = True ORDER BY Items.ID");
  EXPECT_GT(rs.RecordCount(), 0);
  EXPECT_EQ(rs.FieldCount(), 2);
  EXPECT_EQ(WalkIds(rs), (std::vector<std::int32_t>{2, 3}));
  // The first row is ID 2, whose Name "B" becomes "b2".
  rs.MoveFirst();
  rs.Edit();
  rs.Fields("Name").SetValue(Text("b2"));
  rs.Update();
  jet::Recordset by_name =
      database.OpenRecordset("SELECT Items.* FROM Items WHERE (((Items.Name)=\"B\"))");
  // The old name no longer matches; below, "B2" matches the stored "b2" because the comparison
  // ignores case.
  ASSERT_EQ(by_name.RecordCount(), 0);
  jet::Recordset renamed =
      database.OpenRecordset("SELECT Items.* FROM Items WHERE (((Items.Name)=\"B2\"))");
  ASSERT_EQ(renamed.RecordCount(), 1);
  // The edited row stays in the recordset though it no longer matches.
  renamed.MoveFirst();
  renamed.Edit();
  renamed.Fields("Name").SetValue(Text("q"));
  renamed.Update();
  EXPECT_EQ(renamed.RecordCount(), 1);
  EXPECT_EQ(renamed.Fields("name").GetValue(), Text("q"));
  renamed.MoveNext();
  EXPECT_TRUE(renamed.EndOfFile());
  // A row added through a dynaset goes to the table.
  rs.AddNew();
  rs.Fields("ID").SetValue(Long(4));
  rs.Update();
  std::vector<mdb::Row> stored = db.Stored("Items");
  ASSERT_EQ(stored.size(), 4u);
  // Stored index 2 is ID 2, renamed twice.
  EXPECT_EQ(stored[2][1], Text("q"));
  EXPECT_EQ(stored[3][0], Long(4));
  // ID 3 and the newly added ID 4.
  EXPECT_EQ(database.OpenRecordset("SELECT Items.* FROM Items WHERE Items.ID >= 3").RecordCount(),
            2);
}

TEST_P(RecordsetTest, UnknownTablesAndClosedObjects) {
  jet::Database database = Open();
  // Unknown names fail with 3078 whether opened by name or in FROM; an unknown column in WHERE
  // fails with 3061.
  ExpectDao(3078, [&] { database.OpenRecordset("Nope"); });
  ExpectDao(3078, [&] { database.OpenRecordset("SELECT Nope.* FROM Nope"); });
  ExpectDao(3061, [&] { database.OpenRecordset("SELECT Items.* FROM Items WHERE Items.X=1"); });
  jet::Recordset rs = database.OpenRecordset("Items");
  jet::Recordset other = database.OpenRecordset("Items");
  // Closing one recordset leaves the other usable; closing it a second time is refused.
  rs.Close();
  ExpectDao(3420, [&] { rs.MoveFirst(); });
  ExpectDao(3420, [&] { rs.Close(); });
  other.MoveFirst();
  // Closing the database makes its open recordset and the database itself refuse work with 3420.
  database.Close();
  ExpectDao(3420, [&] { other.Fields(0).GetValue(); });
  ExpectDao(3420, [&] { database.OpenRecordset("Items"); });
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { db.AddTable(ItemsDesign(), ItemsRows()); }
  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(EngineTest, MissingFileAndNoDatabase) {
  // A missing file and a directory both fail with 3024; a file of 8192 'x' bytes and a 3-byte file
  // both fail with 3343.
  ExpectDao(3024, [&] { engine.OpenDatabase("/data/none.mdb"); });
  ExpectDao(3024, [&] { engine.OpenDatabase("/data"); });
  db.env.PutFile("/data/text.mdb", std::string(8192, 'x'));
  ExpectDao(3343, [&] { engine.OpenDatabase("/data/text.mdb"); });
  db.env.PutFile("/data/short.mdb", "abc");
  ExpectDao(3343, [&] { engine.OpenDatabase("/data/short.mdb"); });
}

TEST_F(EngineTest, ReadOnlyFileOpensForReadingOnly) {
  // The file opens and can be read, every write is refused with 3027, and the bytes are compared
  // at the end to show nothing was written.
  db.env.SetReadOnly(jettest::SmallDb::kPath, true);
  const std::string before = *db.env.FileBytes(jettest::SmallDb::kPath);
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset rs = database.OpenRecordset("Items");
  EXPECT_EQ(rs.RecordCount(), 3);
  rs.MoveFirst();
  ExpectDao(3027, [&] { rs.Edit(); });
  ExpectDao(3027, [&] { rs.AddNew(); });
  ExpectDao(3027, [&] { database.tabledefs().Delete("Items"); });
  jet::TableDef def = database.CreateTableDef("New");
  def.fields().Append(def.CreateField("A", 4));
  // The refusal comes when the new table is appended.
  ExpectDao(3027, [&] { database.tabledefs().Append(std::move(def)); });
  EXPECT_EQ(*db.env.FileBytes(jettest::SmallDb::kPath), before);
}

TEST_F(EngineTest, ConnectionsShareChangesAndSeeReplacedFiles) {
  jet::Database first = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Database second = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset rs = first.OpenRecordset("Items");
  rs.AddNew();
  rs.Fields("ID").SetValue(Long(4));
  rs.Update();
  // The second connection sees the row added through the first without being opened again.
  EXPECT_EQ(second.OpenRecordset("SELECT Items.* FROM Items WHERE Items.ID=4").RecordCount(), 1);
  first.Close();
  second.Close();
  // The file replaced by another program (a copy): the next open reads it.
  jettest::SmallDb other;
  other.AddTable(ItemsDesign(), {{Long(10), Text("z"), Text("n"), 0.0, false}});
  // Touch is called before the bytes are replaced; the next open must then read the copy.
  db.Touch();
  db.env.PutFile(jettest::SmallDb::kPath, *other.env.FileBytes(jettest::SmallDb::kPath));
  jet::Database third = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset replaced = third.OpenRecordset("SELECT Items.* FROM Items WHERE Items.ID=10");
  EXPECT_EQ(replaced.RecordCount(), 1);
  // The copy holds only ID 10, so neither the old rows nor the added ID 4 remain.
  EXPECT_EQ(third.OpenRecordset("Items").RecordCount(), 1);
}

}  // namespace
