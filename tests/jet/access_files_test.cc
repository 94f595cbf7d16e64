// Reading databases that Access wrote, through the interface: field types
// and sizes as DAO reports them, values, and queries over them.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/shared_data.h"

namespace {

// Parameterised over sample file names. Each test gets its own in-memory copy of the file, so
// edits never reach the sample on disk.
class AccessFileTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
    std::ifstream in(testsupport::AccessDataDir() / GetParam(), std::ios::binary);
    // The whole file is read into the memory environment at "/sample.mdb", the path every test
    // opens.
    env.PutFile("/sample.mdb", std::string(std::istreambuf_iterator<char>(in), {}));
  }
  platform::MemoryEnv env;
  // Declared after env, so env is constructed first and outlives nothing the engine needs.
  jet::Engine engine{env};
};

// Test names may not contain dots, so the name stops before the first one, for example
// "testV1997.mdb" becomes "testV1997".
INSTANTIATE_TEST_SUITE_P(Samples, AccessFileTest,
                         ::testing::Values("testV1997.mdb", "testV2000.mdb"), [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Table1: A Text(50), B Text(100), C Byte, D Integer, E Long, F Double,
// G Date/Time, H Currency, I Yes/No.
TEST_P(AccessFileTest, FieldTypesAndSizesOfAStoredTable) {
  jet::Database database = engine.OpenDatabase("/sample.mdb");
  // Asked as "table1", the stored table named Table1 is found: the lookup ignores letter case.
  jet::TableDef& table = database.tabledefs().Item("table1");
  // Both lists follow column order A to I. The two text columns share type 10 and differ only in
  // size, 50 against 100.
  const std::vector<std::int16_t> types = {10, 10, 2, 3, 4, 7, 8, 5, 1};
  const std::vector<std::int32_t> sizes = {50, 100, 1, 2, 4, 8, 8, 8, 1};
  ASSERT_EQ(table.fields().Count(), 9);
  for (std::int16_t i = 0; i < 9; ++i) {
    jet::Field& field = table.fields().Item(i);
    // Column i is expected to be named by the letter 'A' plus i, for example i = 8 gives "I".
    EXPECT_EQ(field.Name(), std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(field.Type(), types[i]) << field.Name();
    EXPECT_EQ(field.Size(), sizes[i]) << field.Name();
  }
}

TEST_P(AccessFileTest, QueriesOverStoredRows) {
  jet::Database database = engine.OpenDatabase("/sample.mdb");
  EXPECT_EQ(database.OpenRecordset("Table1").RecordCount(), 2);
  jet::Recordset one =
      database.OpenRecordset("SELECT Table1.* FROM Table1 WHERE (((Table1.A)=\"ABCDEFG\"))");
  ASSERT_EQ(one.RecordCount(), 1);
  // "b" and "h" find columns B and H whatever their case. Index 5 below is the sixth column, F,
  // the Double.
  EXPECT_EQ(one.Fields("b").GetValue(), jet::Value{mdb::Text{"hijklmnop"}});
  EXPECT_EQ(one.Fields("E").GetValue(), jet::Value{std::int32_t{333333333}});
  EXPECT_EQ(one.Fields(std::int16_t{5}).GetValue(), jet::Value{444.555});
  EXPECT_EQ(one.Fields("h").GetValue(), jet::Value{mdb::Currency{35000}});

  jet::Recordset ordered = database.OpenRecordset(
      "SELECT Table1.* FROM Table1 WHERE Table1.I = False OR Table1.D "
      "> 100 ORDER BY Table1.G DESC;");
  ASSERT_EQ(ordered.RecordCount(), 2);
  ordered.MoveFirst();
  // DESC on G puts the later date first.
  EXPECT_EQ(ordered.Fields("A").GetValue(), jet::Value{mdb::Text{"a"}});  // 1981 before 1974
  EXPECT_EQ(
      database.OpenRecordset("SELECT Table1.* FROM Table1 WHERE Table1.H = 3.5").RecordCount(), 1);
}

// Changes through the interface land in the file as the storage engine
// reads it back, and the next queries see them.
TEST_P(AccessFileTest, EditAndAddNewChangeTheStoredRows) {
  {
    jet::Database database = engine.OpenDatabase("/sample.mdb");
    jet::Recordset rs =
        database.OpenRecordset("SELECT Table1.* FROM Table1 WHERE (((Table1.A)=\"a\"))");
    ASSERT_EQ(rs.RecordCount(), 1);
    rs.Edit();
    rs.Fields("B").SetValue(mdb::Text{"changed"});
    // A 16-bit -5 written into the Long column E is read back from the file as the 32-bit -5.
    rs.Fields("E").SetValue(std::int16_t{-5});
    rs.Update();
    jet::Recordset table = database.OpenRecordset("Table1");
    table.AddNew();
    table.Fields("A").SetValue(mdb::Text{"new"});
    table.Fields("I").SetValue(true);
    // The text "0.25" written into the Double column F is converted on write; the file holds 0.25.
    table.Fields("F").SetValue(mdb::Text{"0.25"});
    table.Update();
    EXPECT_EQ(table.RecordCount(), 3);
    // "CHANGED" matches the stored "changed": the text comparison ignores letter case.
    EXPECT_EQ(database.OpenRecordset("SELECT Table1.* FROM Table1 WHERE Table1.B = \"CHANGED\"")
                  .RecordCount(),
              1);
    EXPECT_EQ(
        database.OpenRecordset("SELECT Table1.* FROM Table1 WHERE Table1.B = \"b\"").RecordCount(),
        0);
    jet::Recordset added =
        database.OpenRecordset("SELECT Table1.A FROM Table1 WHERE Table1.F = 0.25 AND Table1.I");
    ASSERT_EQ(added.RecordCount(), 1);
    EXPECT_EQ(added.Fields("a").GetValue(), jet::Value{mdb::Text{"new"}});
    // Closed before the storage layer opens the same file, so that reading sees what the engine
    // wrote.
    database.Close();
  }
  mdb::Database stored = mdb::Database::Open(env, "/sample.mdb");
  std::vector<mdb::Row> rows = stored.OpenTable("Table1").ReadAll();
  ASSERT_EQ(rows.size(), 3u);
  int changed = 0;
  for (const mdb::Row& row : rows) {
    if (row[0] == jet::Value{mdb::Text{"a"}}) {
      EXPECT_EQ(row[1], jet::Value{mdb::Text{"changed"}});
      EXPECT_EQ(row[4], jet::Value{std::int32_t{-5}});
      ++changed;
    }
  }
  EXPECT_EQ(changed, 1);
  // The added row comes last in stored order. Indices 0, 5 and 8 are columns A, F and I.
  EXPECT_EQ(rows[2][0], jet::Value{mdb::Text{"new"}});
  EXPECT_EQ(rows[2][5], jet::Value{0.25});
  EXPECT_EQ(rows[2][8], jet::Value{true});
}

}  // namespace
