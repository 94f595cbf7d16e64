// Table definitions: walking, finding, deleting and creating tables, their
// fields with DAO type codes and sizes, and renaming a field.

#include <gtest/gtest.h>

#include <algorithm>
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

// Checks, for both Jet 3 and Jet 4 files, that the tabledefs collection lists and finds tables
// without regard to letter case, deletes and appends tables so that a second connection sees the
// change, keeps the type and size each created field was given, refuses bad definitions with
// particular DAO numbers, and renames a column when a field's name is written. Each test gets a
// SmallDb holding PRESET_DEFS with two rows and an empty Other table, and opens it through the
// Engine as often as it needs. What a test changes is checked again through a new Database, so the
// check covers the file and not one connection's memory.
class TableDefsTest : public ::testing::TestWithParam<mdb::JetVersion> {
 protected:
  // gtest builds a new fixture for each test, so every test starts from these two tables; the
  // second row of PRESET_DEFS leaves Categorie Null.
  TableDefsTest() : db(GetParam()) {
    db.AddTable(
        {"PRESET_DEFS",
         {jettest::Column("ID", ColumnType::kLong), jettest::Column("Categorie", ColumnType::kLong),
          jettest::Column("var_name", ColumnType::kText, 80)},
         {}},
        {{Long(1), Long(5), Text("a")}, {Long(2), mdb::Null{}, Text("b")}});
    db.AddTable({"Other", {jettest::Column("X", ColumnType::kText, 5)}, {}});
  }

  // Each call opens a new connection to the same path in db.env; tests call it a second time to
  // see what reached the file.
  jet::Database Open() { return engine.OpenDatabase(jettest::SmallDb::kPath); }

  jettest::SmallDb db;
  // Declared after db, so it is constructed after db and its env exist.
  jet::Engine engine{db.env};
};

INSTANTIATE_TEST_SUITE_P(Versions, TableDefsTest,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           // Names the instances Jet3 and Jet4 so a failure shows which file
                           // format it came from.
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

std::vector<std::string> TableNames(jet::Database& database) {
  std::vector<std::string> names;
  // Walks the whole collection, so system tables such as MSysObjects are in the result too.
  for (jet::TableDef& def : database.tabledefs()) names.push_back(def.Name());
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> FieldNames(jet::TableDef& def) {
  std::vector<std::string> names;
  for (jet::Field& field : def.fields()) names.push_back(field.Name());
  return names;
}

TEST_P(TableDefsTest, WalkFindAndDelete) {
  jet::Database database = Open();
  std::vector<std::string> names = TableNames(database);
  // Count and the walk must agree, so the iteration skips no table that Count reports.
  EXPECT_EQ(static_cast<std::size_t>(database.tabledefs().Count()), names.size());
  EXPECT_TRUE(Has(names, "PRESET_DEFS"));
  EXPECT_TRUE(Has(names, "Other"));
  EXPECT_TRUE(Has(names, "MSysObjects"));
  // Lookup ignores case: "preset_defs" finds the table, and Name returns the stored spelling.
  EXPECT_EQ(database.tabledefs().Item("preset_defs").Name(), "PRESET_DEFS");
  ExpectDao(3265, [&] { database.tabledefs().Item("Nope"); });
  ExpectDao(3265, [&] { database.tabledefs().Delete("Nope"); });

  // Delete ignores case as well, so "other" removes Other.
  database.tabledefs().Delete("other");
  database.tabledefs().Refresh();
  EXPECT_FALSE(Has(TableNames(database), "Other"));
  ExpectDao(3265, [&] { database.tabledefs().Item("Other"); });
  // A recordset can no longer be opened on the deleted table, and this failure has its own DAO
  // number, distinct from the one for a missing item.
  ExpectDao(3078, [&] { database.OpenRecordset("Other"); });
  // The table is gone from the file, not only from this collection.
  database.Close();
  jet::Database again = Open();
  EXPECT_FALSE(Has(TableNames(again), "Other"));
  // The delete leaves the other table's two rows in place.
  EXPECT_EQ(again.OpenRecordset("PRESET_DEFS").RecordCount(), 2);
}

// DAO type code passed to CreateField, the size passed with it, and the size Size must report
// afterwards.
struct FieldCase {
  std::int16_t type;
  std::int32_t size_given;
  std::int32_t size_read;
};

TEST_P(TableDefsTest, CreatedFieldsKeepTypeAndSize) {
  // Some sizes are not kept as given: with code 4, a given size of 99 reads back as 4; with code
  // 10, size 0 reads back as 50, while sizes 1 and 255 are kept. Codes 11 and 12 report size 0.
  const FieldCase cases[] = {
      {1, 0, 1}, {2, 0, 1}, {3, 0, 2},   {4, 0, 4},  {4, 99, 4},     {5, 0, 8},  {6, 0, 4},
      {7, 0, 8}, {8, 0, 8}, {10, 0, 50}, {10, 1, 1}, {10, 255, 255}, {12, 0, 0}, {11, 0, 0},
  };
  jet::Database database = Open();
  jet::TableDef def = database.CreateTableDef("Created");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Type and size are checked on the new field here and again after the table is read back from
    // the file.
    jet::Field field = def.CreateField("f" + std::to_string(i), cases[i].type, cases[i].size_given);
    EXPECT_EQ(field.Type(), cases[i].type);
    EXPECT_EQ(field.Size(), cases[i].size_read);
    def.fields().Append(std::move(field));
  }
  EXPECT_EQ(def.fields().Count(), static_cast<std::int16_t>(std::size(cases)));
  database.tabledefs().Append(std::move(def));
  database.tabledefs().Refresh();

  // Read back from the file through another connection.
  jet::Database again = Open();
  jet::TableDef& stored = again.tabledefs().Item("Created");
  ASSERT_EQ(stored.fields().Count(), static_cast<std::int16_t>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Fields are fetched by index, so the order of the appends must be the stored order.
    jet::Field& field = stored.fields().Item(static_cast<std::int16_t>(i));
    SCOPED_TRACE(field.Name());
    EXPECT_EQ(field.Name(), "f" + std::to_string(i));
    EXPECT_EQ(field.Type(), cases[i].type);
    EXPECT_EQ(field.Size(), cases[i].size_read);
    // Property names are matched in any case ("Type", "size", "NAME") and give the same values as
    // the accessors.
    EXPECT_EQ(field.Property("Type"), jet::Value{cases[i].type});
    EXPECT_EQ(field.Property("size"), jet::Value{cases[i].size_read});
    EXPECT_EQ(field.Property("NAME"), jet::Value{mdb::Text{field.Name()}});
  }
  // Asking for Required throws DAO error 3270 instead of returning a value.
  ExpectDao(3270, [&] { stored.fields().Item(std::int16_t{0}).Property("Required"); });
  EXPECT_EQ(again.OpenRecordset("Created").RecordCount(), 0);
}

// What the rebuild does: a new table with the fields of another, by name,
// type and size, in order.
TEST_P(TableDefsTest, CopyOfALayoutHasTheSameFields) {
  jet::Database database = Open();
  jet::TableDef& layout = database.tabledefs().Item("PRESET_DEFS");
  jet::TableDef copy = database.CreateTableDef("Copy");
  for (std::int16_t i = 0; i < layout.fields().Count(); ++i) {
    const jet::Field& field = layout.fields().Item(i);
    // Copies name, Type and Size field by field in index order; var_name's size of 80 must come
    // through, as the last check shows.
    copy.fields().Append(copy.CreateField(field.Name(), field.Type(), field.Size()));
  }
  database.tabledefs().Append(std::move(copy));
  database.tabledefs().Refresh();
  // Both references are fetched again from the collection after the Refresh.
  jet::TableDef& made = database.tabledefs().Item("Copy");
  jet::TableDef& original = database.tabledefs().Item("PRESET_DEFS");
  ASSERT_EQ(made.fields().Count(), 3);
  for (std::int16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(made.fields().Item(i).Name(), original.fields().Item(i).Name());
    EXPECT_EQ(made.fields().Item(i).Type(), original.fields().Item(i).Type());
    EXPECT_EQ(made.fields().Item(i).Size(), original.fields().Item(i).Size());
  }
  EXPECT_EQ(made.fields().Item(std::int16_t{2}).Size(), 80);
}

TEST_P(TableDefsTest, RefusedDefinitions) {
  jet::Database database = Open();
  jet::TableDef taken = database.CreateTableDef("preset_defs");
  taken.fields().Append(taken.CreateField("A", 4));
  // The name differs only in case from an existing table, and Append refuses it.
  ExpectDao(3010, [&] { database.tabledefs().Append(std::move(taken)); });
  jet::TableDef empty = database.CreateTableDef("Empty");
  // A table with no fields is refused when it is appended, not when it is created.
  ExpectDao(3264, [&] { database.tabledefs().Append(std::move(empty)); });
  jet::TableDef twice = database.CreateTableDef("Twice");
  twice.fields().Append(twice.CreateField("Name", 10, 5));
  // Field names are compared without case, so "NAME" clashes with "Name"; the refused field is not
  // added, and the count stays 1.
  ExpectDao(3191, [&] { twice.fields().Append(twice.CreateField("NAME", 4)); });
  EXPECT_EQ(twice.fields().Count(), 1);
  // CreateField refuses the unknown type code 99; a Field built directly with that code gets
  // through fields().Append and is refused only when the table is appended.
  ExpectDao(3259, [&] { twice.CreateField("Odd", 99); });
  jet::TableDef odd = database.CreateTableDef("Odd");
  odd.fields().Append(jet::Field("x", 99, 0));
  ExpectDao(3259, [&] { database.tabledefs().Append(std::move(odd)); });
  ExpectDao(3265, [&] { twice.fields().Item("Nope"); });
  // Index 1 is past the single field.
  ExpectDao(3265, [&] { twice.fields().Item(std::int16_t{1}); });
  // Twice still appends after the refused calls made on it.
  database.tabledefs().Append(std::move(twice));
  database.tabledefs().Refresh();
  EXPECT_TRUE(Has(TableNames(database), "Twice"));
  EXPECT_FALSE(Has(TableNames(database), "Empty"));
  EXPECT_FALSE(Has(TableNames(database), "Odd"));
}

TEST_P(TableDefsTest, WritingAFieldNameRenamesTheColumn) {
  {
    jet::Database database = Open();
    jet::TableDef& def = database.tabledefs().Item("PRESET_DEFS");
    for (jet::Field& field : def.fields()) {
      // Setting a stored field's name renames the column in the file, as the reopened connection
      // below shows.
      if (field.Name() == "Categorie") field.SetName("category_id");
    }
    def.fields().Refresh();
    EXPECT_EQ(FieldNames(def), (std::vector<std::string>{"ID", "category_id", "var_name"}));
    // A name the table has already is refused and nothing changes.
    ExpectDao(3191, [&] { def.fields().Item("var_name").SetName("ID"); });
    def.fields().Refresh();
    EXPECT_EQ(FieldNames(def), (std::vector<std::string>{"ID", "category_id", "var_name"}));
    // Closed inside the scope so that the file is complete before `again` opens it.
    database.Close();
  }
  jet::Database again = Open();
  jet::Recordset rs = again.OpenRecordset("PRESET_DEFS");
  rs.MoveFirst();
  // Field lookup ignores case, so CATEGORY_ID finds category_id; 5 is the first row's value from
  // the fixture.
  EXPECT_EQ(rs.Fields("CATEGORY_ID").GetValue(), Long(5));
  ExpectDao(3265, [&] { rs.Fields("Categorie"); });
  jet::Recordset query = again.OpenRecordset(
      "SELECT PRESET_DEFS.category_id FROM PRESET_DEFS WHERE PRESET_DEFS.category_id = 5");
  EXPECT_EQ(query.RecordCount(), 1);
  // SQL that uses the old column name now fails with 3061.
  ExpectDao(3061, [&] { again.OpenRecordset("SELECT PRESET_DEFS.categorie FROM PRESET_DEFS"); });
}

}  // namespace
