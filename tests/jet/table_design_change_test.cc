// Changing a stored table's design as a DAO program does: fields appended
// to and deleted from tdf.Fields, indexes made with tdf.CreateIndex and
// appended to or deleted from tdf.Indexes, and the same through
// db.Execute with ALTER TABLE, CREATE INDEX and DROP INDEX. Refusals carry
// DAO's numbers and leave the file as it was.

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

// Each test gets a new file holding a Machines table with three rows, written through the storage
// engine before the engine under test opens it. Row 3 has a Null Line.
class TableDesignChange : public ::testing::TestWithParam<mdb::JetVersion> {
 protected:
  // The file version comes from the parameter, so every test runs against both Jet 3 and Jet 4
  // files.
  TableDesignChange() : db(GetParam()) {
    db.AddTable(
        {"Machines",
         {jettest::Column("ID", ColumnType::kLong), jettest::Column("Name", ColumnType::kText, 20),
          jettest::Column("Line", ColumnType::kLong)},
         {}},
        {{Long(1), Text("Press"), Long(1)},
         {Long(2), Text("Saw"), Long(1)},
         {Long(3), Text("Lathe"), mdb::Null{}}});
  }

  // Each call opens a new database on the same file, so a later Open reads back only what was
  // written to it.
  jet::Database Open() { return engine.OpenDatabase(jettest::SmallDb::kPath); }
  // The whole file as bytes; comparing two snapshots shows that a refused change wrote nothing at
  // all.
  std::string Bytes() { return *db.env.FileBytes(jettest::SmallDb::kPath); }

  jettest::SmallDb db;
  // Declared after db, so db, and with it env, is built before the engine that takes env.
  jet::Engine engine{db.env};
};

INSTANTIATE_TEST_SUITE_P(Versions, TableDesignChange,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

// Names in the collection's own order.
std::vector<std::string> FieldNames(jet::Fields& fields) {
  std::vector<std::string> names;
  for (jet::Field& field : fields) names.push_back(field.Name());
  return names;
}

// The expected lists show indexes in name order, not append order: PrimaryKey, appended first,
// lists after ByName.
std::vector<std::string> IndexNames(jet::TableDef& def) {
  std::vector<std::string> names;
  for (jet::Index& index : def.indexes()) names.push_back(index.Name());
  return names;
}

// One column of every row, in stored order.
std::vector<mdb::Value> Column(jet::Database& database, const std::string& name) {
  // A new recordset on each call, with values read by field name, so it reflects fields appended
  // or deleted since the last call.
  jet::Recordset rs = database.OpenRecordset("Machines");
  std::vector<mdb::Value> values;
  for (rs.MoveFirst(); !rs.EndOfFile(); rs.MoveNext()) values.push_back(rs.Fields(name).GetValue());
  return values;
}

// Adds the fields in the given order and sets uniqueness, but does not append the index to the
// table; callers do that, and some first set more flags.
jet::Index MakeIndex(jet::TableDef& def, const std::string& name,
                     const std::vector<std::string>& fields, bool unique = false) {
  jet::Index index = def.CreateIndex(name);
  for (const std::string& field : fields) index.fields().Append(index.CreateField(field));
  index.SetUnique(unique);
  return index;
}

TEST_P(TableDesignChange, FieldsAndIndexesThroughTheCollections) {
  jet::Database database = Open();
  jet::TableDef& def = database.tabledefs().Item("machines");

  // Fields appended to a table that already has rows: the new Integer field holds Null in all
  // three rows.
  jet::Field stock = def.CreateField("Stock", jet::dao_type::kInteger);
  def.fields().Append(stock);
  jet::Field serial = def.CreateField("Serial", jet::dao_type::kLong);
  // An auto-increment field appended afterwards numbers the existing rows 1, 2, 3 in stored order.
  serial.SetAttributes(jet::dao_attribute::kAutoIncrement);
  def.fields().Append(serial);
  EXPECT_EQ(FieldNames(def.fields()),
            (std::vector<std::string>{"ID", "Name", "Line", "Stock", "Serial"}));
  EXPECT_EQ(Column(database, "Stock"), std::vector<mdb::Value>(3, mdb::Null{}));
  EXPECT_EQ(Column(database, "Serial"), (std::vector<mdb::Value>{Long(1), Long(2), Long(3)}));

  jet::Index primary = MakeIndex(def, "PrimaryKey", {"ID"});
  primary.SetPrimary(true);
  def.indexes().Append(std::move(primary));
  jet::Index by_name = MakeIndex(def, "ByName", {"Name"}, true);
  // The descending flag is set on the index field before the index is appended, and must be read
  // back the same.
  by_name.fields().Item("Name").SetAttributes(jet::dao_attribute::kDescending);
  def.indexes().Append(std::move(by_name));
  EXPECT_EQ(IndexNames(def), (std::vector<std::string>{"ByName", "PrimaryKey"}));
  // Index lookup by name ignores letter case.
  EXPECT_TRUE(def.indexes().Item("primarykey").Primary());
  EXPECT_TRUE(def.indexes().Item("ByName").Unique());
  EXPECT_EQ(def.indexes().Item("ByName").fields().Item("Name").Attributes(),
            jet::dao_attribute::kDescending);

  // A duplicate key, a field an index uses, a name taken: refused, and the
  // file keeps what it had.
  const std::string before = Bytes();
  // Unique on Line fails because rows 1 and 2 both hold 1 (3022). Name cannot be deleted because
  // ByName uses it (3280). BYNAME matches an existing name when case is ignored (3284).
  ExpectDao(3022, [&] { def.indexes().Append(MakeIndex(def, "ByLine", {"Line"}, true)); });
  ExpectDao(3280, [&] { def.fields().Delete("Name"); });
  ExpectDao(3284, [&] { def.indexes().Append(MakeIndex(def, "BYNAME", {"Line"})); });
  // "stock" clashes with Stock (3191); missing names give 3265 for both collections.
  ExpectDao(3191, [&] { def.fields().Append(def.CreateField("stock", jet::dao_type::kLong)); });
  ExpectDao(3265, [&] { def.indexes().Delete("NoSuchIndex"); });
  ExpectDao(3265, [&] { def.fields().Delete("NoSuchField"); });
  jet::Field must = def.CreateField("Must", jet::dao_type::kText, 5);
  must.SetRequired(true);
  // A required field appended to a table that already holds three rows is refused.
  ExpectDao(3314, [&] { def.fields().Append(must); });
  // None of the seven refusals above may change a single byte of the file.
  EXPECT_EQ(Bytes(), before);

  // ByName must go first: once no index uses Name, the delete refused with 3280 above now
  // succeeds.
  def.indexes().Delete("ByName");
  def.fields().Delete("Name");
  def.fields().Delete("stock");
  EXPECT_EQ(FieldNames(def.fields()), (std::vector<std::string>{"ID", "Line", "Serial"}));
  EXPECT_EQ(IndexNames(def), (std::vector<std::string>{"PrimaryKey"}));
  // Closing and reopening shows that the deletions were stored in the file and not only in the
  // open definition.
  database.Close();

  jet::Database again = Open();
  jet::TableDef& reread = again.tabledefs().Item("Machines");
  EXPECT_EQ(FieldNames(reread.fields()), (std::vector<std::string>{"ID", "Line", "Serial"}));
  EXPECT_EQ(IndexNames(reread), (std::vector<std::string>{"PrimaryKey"}));
  // Line keeps its values, including the Null in row 3, after the column before it is deleted.
  EXPECT_EQ(Column(again, "Line"), (std::vector<mdb::Value>{Long(1), Long(1), mdb::Null{}}));
}

TEST_P(TableDesignChange, IndexesOfANewTableAreMadeWithIt) {
  jet::Database database = Open();
  // A table definition not yet in the file; fields and indexes are added to it before it is
  // appended to tabledefs.
  jet::TableDef def = database.CreateTableDef("Tools");
  def.fields().Append(def.CreateField("Code", jet::dao_type::kText, 8));
  jet::Index primary = MakeIndex(def, "PrimaryKey", {"Code"});
  primary.SetPrimary(true);
  def.indexes().Append(std::move(primary));
  database.tabledefs().Append(std::move(def));
  jet::TableDef& stored = database.tabledefs().Item("Tools");
  EXPECT_EQ(IndexNames(stored), (std::vector<std::string>{"PrimaryKey"}));
  // The std::int16_t argument looks the index up by position rather than by name.
  EXPECT_TRUE(stored.indexes().Item(std::int16_t{0}).Primary());
}

TEST_P(TableDesignChange, StatementsChangeTheDesign) {
  jet::Database database = Open();
  // Statements accept any letter case, a trailing semicolon, ADD with or without COLUMN, and
  // bracketed names with spaces.
  database.Execute("ALTER TABLE Machines ADD COLUMN [Max Speed] DOUBLE");
  database.Execute("alter table machines add Code TEXT(10);");
  database.Execute("ALTER TABLE Machines ADD Remark MEMO");
  if (GetParam() == mdb::JetVersion::kJet4) {  // Jet 3 has no Decimal type
    // Price is added and then dropped, so the Jet 4 run ends with the same field list as Jet 3.
    database.Execute("ALTER TABLE Machines ADD Price DECIMAL(10, 2)");
    database.Execute("ALTER TABLE Machines DROP Price");
  }
  // The unique index is accepted because the three Names differ.
  database.Execute("CREATE UNIQUE INDEX ByName ON Machines (Name DESC, Line)");
  database.Execute("CREATE INDEX PrimaryKey ON Machines (ID) WITH PRIMARY");
  // ByLine is created and then dropped below, so only ByName and PrimaryKey remain.
  database.Execute("CREATE INDEX ByLine ON Machines (Line ASC) WITH IGNORE NULL");
  database.Execute("ALTER TABLE Machines DROP COLUMN Remark");
  database.Execute("DROP INDEX ByLine ON Machines");
  jet::TableDef& def = database.tabledefs().Item("Machines");
  EXPECT_EQ(FieldNames(def.fields()),
            (std::vector<std::string>{"ID", "Name", "Line", "Max Speed", "Code"}));
  EXPECT_EQ(IndexNames(def), (std::vector<std::string>{"ByName", "PrimaryKey"}));
  // TEXT(10) is stored with size 10.
  EXPECT_EQ(def.fields().Item("Code").Size(), 10);
  EXPECT_EQ(def.fields().Item("Max Speed").Type(), jet::dao_type::kDouble);
  // A column added by statement holds Null in every existing row.
  EXPECT_EQ(Column(database, "Max Speed"), std::vector<mdb::Value>(3, mdb::Null{}));
}

TEST_P(TableDesignChange, RefusedStatementsLeaveTheFileAsItWas) {
  struct Case {
    const char* sql;
    std::int32_t number;
  };
  // Examples: a unique index on Line hits the duplicate value 1 in rows 1 and 2 (3022); adding
  // Name again clashes with an existing field (3191). DROP INDEX gives 3265 for an unknown index
  // when ON names the table, and 3295 when ON is missing.
  const Case cases[] = {
      {"ALTER TABLE Machines ADD Code TEXT(10) NOT NULL", 3314},
      {"ALTER TABLE Machines ADD Name LONG", 3191},
      {"ALTER TABLE Machines ADD X WIDGET", 3292},
      {"ALTER TABLE Machines ADD X LONG(4)", 3292},
      {"ALTER TABLE Machines ADD X TEXT(300)", 3292},
      {"ALTER TABLE Machines ADD X DECIMAL(30)", 5},
      {"ALTER TABLE Machines ADD X DECIMAL(10, 2", 3293},
      {"ALTER TABLE Machines ADD", 3293},
      {"ALTER TABLE Machines RENAME X", 3293},
      {"ALTER TABLE Machines DROP COLUMN Nope", 3265},
      {"ALTER TABLE Nowhere DROP COLUMN Name", 3011},
      {"CREATE UNIQUE INDEX L ON Machines (Line)", 3022},
      {"CREATE INDEX L ON Machines (Name, Line) WITH PRIMARY", 3058},
      {"CREATE INDEX L ON Machines (Line) WITH DISALLOW NULL", 3058},
      {"CREATE INDEX L ON Machines (Line", 3291},
      {"CREATE INDEX L ON Machines (Line) WITH NOTHING", 3291},
      {"CREATE INDEX L ON Machines (Nope)", 3265},
      {"CREATE TABLE T (A LONG)", 3129},
      {"DROP INDEX Nope ON Machines", 3265},
      {"DROP INDEX Nope", 3295},
      {"DROP TABLE Machines", 3129},
      {"GRANT SELECT ON Machines TO Admin", 3129},
      {"DROP INDEX Nope ON Machines extra", 3142},
  };
  // One database serves every case, so each refusal must also leave it usable for the next
  // statement.
  jet::Database database = Open();
  for (const Case& c : cases) {
    // Labels each failure with the statement being run.
    SCOPED_TRACE(c.sql);
    // Taken fresh for each case and compared after the refusal, so each statement is shown to
    // change nothing in the file.
    const std::string before = Bytes();
    ExpectDao(c.number, [&] { database.Execute(c.sql); });
    EXPECT_EQ(Bytes(), before);
  }
}

}  // namespace
