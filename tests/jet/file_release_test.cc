// When the engine lets go of a database file: a closed database, recordset
// or table definition holds on to nothing, and the file's OS handle closes
// as soon as the engine has released its kept state too. Before the job
// restores a file's times or replaces it, nothing may hold it open (Windows
// refuses both while another handle is open, or changes the time again when
// a written handle closes).

#include <gtest/gtest.h>

#include "jet/engine.h"
#include "support/small_db.h"

namespace {

using mdb::ColumnType;

class FileRelease : public ::testing::Test {
 protected:
  FileRelease() : db(mdb::JetVersion::kJet4) {
    db.AddTable({"Items", {jettest::Column("ID", ColumnType::kLong)}, {}},
                {{jettest::Long(1)}, {jettest::Long(2)}});
  }

  long OpenHandles() { return db.env.OpenFileCount(jettest::SmallDb::kPath); }

  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(FileRelease, AnOpenDatabaseKeepsItsFileUntilItIsClosed) {
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset items = database.OpenRecordset("Items");
  items.MoveFirst();
  engine.ReleaseFiles();
  EXPECT_EQ(OpenHandles(), 1) << "released under an open database";

  items.Close();
  EXPECT_EQ(OpenHandles(), 1) << "the database is still open";
  database.Close();
  EXPECT_EQ(OpenHandles(), 0) << "the closed objects still hold the file";
}

TEST_F(FileRelease, TheEngineKeepsAClosedFileForReuseUntilItReleasesIt) {
  for (int round = 0; round < 2; ++round) {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset items = database.OpenRecordset("SELECT ID FROM Items WHERE ID = 2");
    EXPECT_FALSE(items.EndOfFile());
    for (jet::TableDef& table : database.tabledefs()) table.Name();
    items.Close();
    database.Close();
    EXPECT_EQ(OpenHandles(), 1) << "round " << round;
  }
  engine.ReleaseFiles();
  EXPECT_EQ(OpenHandles(), 0);
}

}  // namespace
