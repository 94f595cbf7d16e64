// mdbtool sql with INSERT, UPDATE and DELETE: each statement runs through
// db.Execute as one transaction and reports the rows it touched; a statement
// that fails on any row leaves the file byte for byte as it was.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "platform/memory_env.h"
#include "sql_query.h"
#include "support/column_design.h"
#include "support/failure_matchers.h"

namespace {

// MakeParts writes a fresh file at this path in memory before each test.
constexpr const char* kPath = "/parts.mdb";

using testsupport::Column;

// Parts(ID autonumber primary key, Name Text(10) required, Qty Long, Note Memo)
// with three rows.
void MakeParts(platform::MemoryEnv& env) {
  mdb::Database db = mdb::Database::Create(env, kPath, mdb::JetVersion::kJet4);
  mdb::TableDesign design;
  design.name = "Parts";
  design.columns = {Column("ID", mdb::ColumnType::kLong),
                    Column("Name", mdb::ColumnType::kText, 10),
                    Column("Qty", mdb::ColumnType::kLong), Column("Note", mdb::ColumnType::kMemo)};
  design.columns[0].autonumber = true;
  // A required Name makes setting it or inserting it as NULL fail with 3314.
  design.columns[1].required = true;
  // ByName is unique, which makes setting two rows' Name to one value fail with 3022.
  design.indexes = {{"PrimaryKey", {{"ID", true}}, true, true, false},
                    {"ByName", {{"Name", true}}, false, true, false}};
  db.CreateTable(design);
  mdb::Table table = db.OpenTable("Parts");
  table.Insert({mdb::Null{}, mdb::Text{"bolt"}, std::int32_t{10}, mdb::Memo{"m6"}});
  table.Insert({mdb::Null{}, mdb::Text{"nut"}, std::int32_t{20}, mdb::Null{}});
  // Autonumber gives these rows IDs 1, 2 and 3; washer's Qty stays null.
  table.Insert({mdb::Null{}, mdb::Text{"washer"}, mdb::Null{}, mdb::Null{}});
}

class MdbtoolSqlChange : public ::testing::Test {
 protected:
  void SetUp() override { MakeParts(env_); }
  std::string Run(const std::string& statement) {
    std::ostringstream out;
    mdbtool::RunSqlQuery(env_, kPath, statement, out);
    return out.str();
  }
  // Ordering by ID keeps the expected rows independent of where the rows are stored.
  std::string Rows() { return Run("SELECT * FROM Parts ORDER BY ID"); }

  platform::MemoryEnv env_;
};

constexpr const char* kHeader = "\"ID\",\"Name\",\"Qty\",\"Note\"\n";

struct ChangeCase {
  const char* statement;
  const char* reported;
  std::string rows;  // after the statement, without the header
};

TEST_F(MdbtoolSqlChange, ChangesRowsAndReportsHowMany) {
  // Null never compares true: Qty >= 10 skips washer and NOT (Qty = 20) deletes only bolt; the
  // second INSERT gives ID 9 itself, converts '7' to a Long and accepts lowercase, brackets,
  // double quotes and a semicolon.
  const std::vector<ChangeCase> cases = {
      {"INSERT INTO Parts (Name, Qty) VALUES ('screw', -5)", "1 row affected\n",
       "1,\"bolt\",10,\"m6\"\n2,\"nut\",20,\n3,\"washer\",,\n4,\"screw\",-5,\n"},
      {"insert into [Parts] values (9, \"pin\", '7', NULL);", "1 row affected\n",
       "1,\"bolt\",10,\"m6\"\n2,\"nut\",20,\n3,\"washer\",,\n9,\"pin\",7,\n"},
      {"UPDATE Parts SET Qty = 0, Note = 'x' WHERE Qty >= 10", "2 rows affected\n",
       "1,\"bolt\",0,\"x\"\n2,\"nut\",0,\"x\"\n3,\"washer\",,\n"},
      {"UPDATE Parts SET Qty = 1 WHERE Qty IS NULL OR Name = 'nut'", "2 rows affected\n",
       "1,\"bolt\",10,\"m6\"\n2,\"nut\",1,\n3,\"washer\",1,\n"},
      {"UPDATE Parts SET Name = 'none' WHERE ID > 3", "0 rows affected\n",
       "1,\"bolt\",10,\"m6\"\n2,\"nut\",20,\n3,\"washer\",,\n"},
      {"DELETE FROM Parts WHERE NOT (Qty = 20)", "1 row affected\n",
       "2,\"nut\",20,\n3,\"washer\",,\n"},
      {"DELETE * FROM Parts", "3 rows affected\n", ""},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.statement);
    // Each case starts from the three original rows, since the one before changed them.
    env_ = platform::MemoryEnv();
    MakeParts(env_);
    EXPECT_EQ(Run(c.statement), c.reported);
    EXPECT_EQ(Rows(), kHeader + c.rows);
  }
}

// A change of design runs through the same command and prints nothing.
TEST_F(MdbtoolSqlChange, ChangesTheDesignWithoutReport) {
  // Design statements print nothing, while the UPDATE after them reports its count.
  EXPECT_EQ(Run("ALTER TABLE Parts ADD COLUMN Weight DOUBLE"), "");
  EXPECT_EQ(Run("CREATE INDEX ByQty ON Parts (Qty)"), "");
  EXPECT_EQ(Run("UPDATE Parts SET Weight = 1.5 WHERE Qty = 20"), "1 row affected\n");
  EXPECT_EQ(Run("SELECT Name, Weight FROM Parts WHERE Qty = 20"),
            "\"Name\",\"Weight\"\n\"nut\",1.5\n");
  EXPECT_EQ(Run("DROP INDEX ByQty ON Parts"), "");
  EXPECT_EQ(Run("ALTER TABLE Parts DROP COLUMN Weight"), "");
  EXPECT_EQ(Rows(), std::string(kHeader) + "1,\"bolt\",10,\"m6\"\n2,\"nut\",20,\n3,\"washer\",,\n");
}

struct RefusedCase {
  const char* statement;
  int number;
};

TEST_F(MdbtoolSqlChange, RefusedStatementsLeaveTheFileAsItWas) {
  // The first four cases are refused on a value, the others on a name, the syntax or an unknown
  // statement word.
  const std::vector<RefusedCase> cases = {
      // Refused on the second row of two: the first row's change is undone.
      {"UPDATE Parts SET Name = 'same' WHERE ID <= 2", 3022},
      {"UPDATE Parts SET Name = NULL", 3314},
      {"UPDATE Parts SET Qty = 'many'", 3421},
      {"UPDATE Parts SET Name = 'much too long'", 3163},
      {"UPDATE Parts SET Colour = 1, Size = 2", 3061},
      {"UPDATE Parts SET Qty = 1 WHERE Colour = 2", 3061},
      {"UPDATE Parts SET Qty = 1 WHERE Qty = ", 3075},
      {"UPDATE Parts Qty = 1", 3144},
      {"INSERT INTO Parts (Name) VALUES ('nut')", 3022},
      {"INSERT INTO Parts (Qty) VALUES (1)", 3314},
      {"INSERT INTO Parts (Colour) VALUES (1)", 3127},
      {"INSERT INTO Parts (Name, Qty) VALUES ('a')", 3346},
      {"INSERT INTO Parts VALUES ('a', 'b')", 3346},
      {"INSERT INTO Parts (Name) VALUES (Qty)", 3134},
      {"INSERT INTO Parts (Name) VALUES ('a') junk", 3142},
      {"INSERT INTO NoSuchTable (Name) VALUES ('a')", 3078},
      {"DELETE FROM NoSuchTable", 3078},
      {"DELETE Parts", 3131},
      {"DROPPED TABLE Parts", 5},
  };
  // Byte-for-byte comparison with this copy shows that a refused statement keeps none of the
  // changes it made to earlier rows.
  const std::string before = *env_.ReadWholeFile(kPath);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_THAT([&] { Run(c.statement); }, testsupport::ThrowsFailure(c.number));
    EXPECT_TRUE(*env_.ReadWholeFile(kPath) == before);
  }
}

}  // namespace
