// The workspace's transactions as a DAO program uses them: rows added and
// changed inside reach the file at the outermost CommitTrans, Rollback
// forgets them (and a recordset opened afterwards sees the rows from
// before), nesting, and the DAO numbers of misuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "support/failure_matchers.h"
#include "support/small_db.h"

namespace {

using jettest::Long;
using jettest::Text;

// Checks the engine's workspace transactions on a Jet 4 file whose Items table starts with one
// row, ID 1. Add, Seen and InFile each open their own connection. Add appends a row through the
// engine. Seen lists the IDs that a new recordset from the engine sees. InFile reads the file
// through mdb::Database, so it shows only what was actually written. Comparing Seen with InFile
// separates changes still pending in a transaction from changes that reached the file.
class WorkspaceTransactions : public ::testing::Test {
 protected:
  WorkspaceTransactions() : db(mdb::JetVersion::kJet4) {
    db.AddTable({"Items",
                 {jettest::Column("ID", mdb::ColumnType::kLong),
                  jettest::Column("Name", mdb::ColumnType::kText, 10)},
                 {}},
                {{Long(1), Text("one")}});
  }

  void Add(std::int32_t id) {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset rs = database.OpenRecordset("Items");
    rs.AddNew();
    rs.Fields("ID").SetValue(Long(id));
    rs.Fields("Name").SetValue(Text(("n" + std::to_string(id)).c_str()));
    // Inside an open transaction, the row stays pending until the outermost commit.
    rs.Update();
  }

  // The IDs a recordset opened now sees.
  std::vector<std::int32_t> Seen() {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    // ORDER BY fixes the order so the result can be compared with the sorted InFile.
    jet::Recordset rs = database.OpenRecordset("SELECT ID FROM Items ORDER BY ID");
    std::vector<std::int32_t> ids;
    while (!rs.EndOfFile()) {
      ids.push_back(std::get<std::int32_t>(rs.Fields("ID").GetValue()));
      rs.MoveNext();
    }
    return ids;
  }

  // The IDs in the file, read by another engine.
  std::vector<std::int32_t> InFile() {
    mdb::Database file = mdb::Database::Open(db.env, jettest::SmallDb::kPath);
    std::vector<std::int32_t> ids;
    for (const mdb::Row& row : file.OpenTable("Items").ReadAll()) {
      ids.push_back(std::get<std::int32_t>(row[0]));
    }
    // Sorted so the comparison with Ids does not depend on the order rows are stored in.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  using Ids = std::vector<std::int32_t>;
  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(WorkspaceTransactions, CommitWritesTheFileOnceAtTheOutermostLevel) {
  engine.BeginTrans();
  Add(2);
  engine.BeginTrans();
  Add(3);
  engine.CommitTrans();
  EXPECT_EQ(Seen(), (Ids{1, 2, 3}));
  // The inner commit writes nothing: the file still holds only row 1, although the engine already
  // sees all three.
  EXPECT_EQ(InFile(), Ids{1});
  engine.CommitTrans();
  EXPECT_EQ(InFile(), (Ids{1, 2, 3}));
  EXPECT_EQ(Seen(), (Ids{1, 2, 3}));
}

TEST_F(WorkspaceTransactions, RollbackForgetsTheChangesOfItsLevel) {
  Seen();  // the snapshot is read before the transaction
  engine.BeginTrans();
  Add(2);
  engine.BeginTrans();
  Add(3);
  // The inner Rollback drops only 3; the outer level's 2 stays visible.
  engine.Rollback();
  EXPECT_EQ(Seen(), (Ids{1, 2}));
  engine.Rollback();
  EXPECT_EQ(Seen(), Ids{1});
  EXPECT_EQ(InFile(), Ids{1});
  EXPECT_EQ(engine.TransactionDepth(), 0);
}

TEST_F(WorkspaceTransactions, MisuseIsRefusedWithDaoNumbers) {
  const auto from_workspace = [](std::int32_t number) {
    return testsupport::ThrowsFailureFrom(number, ::testing::Eq("DAO.Workspace"),
                                          ::testing::Not(::testing::IsEmpty()));
  };
  EXPECT_THAT([&] { engine.CommitTrans(); }, from_workspace(platform::err::kNoTransaction));
  EXPECT_THAT([&] { engine.Rollback(); }, from_workspace(platform::err::kNoTransaction));
  // Five nested levels are accepted, and the sixth is refused.
  for (int i = 0; i < 5; ++i) engine.BeginTrans();
  EXPECT_THAT([&] { engine.BeginTrans(); }, from_workspace(platform::err::kTooManyTransactions));
}

TEST_F(WorkspaceTransactions, OpenTransactionsAreCommittedForAProgramThatEnds) {
  engine.BeginTrans();
  Add(2);
  engine.BeginTrans();
  Add(3);
  // Commits every open level in one call; depth drops to 0 and both added rows reach the file.
  engine.CommitOpenTransactions();
  EXPECT_EQ(engine.TransactionDepth(), 0);
  EXPECT_EQ(InFile(), (Ids{1, 2, 3}));
}

}  // namespace
