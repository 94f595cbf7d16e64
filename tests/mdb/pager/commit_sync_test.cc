// When a database opened through an Env syncs: every transaction that
// writes the file syncs its journal and then the database, at its commit;
// changes inside a transaction, refusals and reading sync nothing, and
// closing has nothing left to sync.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "mdb/database.h"
#include "platform/error.h"
#include "platform/faulty_env.h"
#include "platform/memory_env.h"

namespace {

constexpr char kPath[] = "/data/sync.mdb";

mdb::TableDesign ItemsDesign() {
  mdb::ColumnDesign id;
  id.name = "ID";
  id.type = mdb::ColumnType::kLong;
  id.required = true;
  return {"Items", {id}, {}};
}

struct SyncCase {
  const char* name;
  // What the connection does between opening and closing.
  std::function<void(mdb::Database&)> work;
  int syncs_before_close;
  int syncs_at_close;
};

void PrintTo(const SyncCase& c, std::ostream* out) {
  *out << c.name;
}

class CommitSync : public ::testing::TestWithParam<SyncCase> {
 protected:
  // The fixture writes through memory itself, so only the test's own connection, opened through
  // faulty, is counted.
  CommitSync() : faulty(memory) {
    memory.AddFolder("/data");
    mdb::Database db = mdb::Database::Create(memory, kPath, mdb::JetVersion::kJet4);
    db.CreateTable(ItemsDesign());
  }

  platform::MemoryEnv memory;
  platform::FaultyEnv faulty;
};

// In every case here the count at close equals the count before it, because each commit already
// synced.
TEST_P(CommitSync, SyncsTwiceForEveryTransactionThatWritesTheFile) {
  const SyncCase& c = GetParam();
  {
    mdb::Database db = mdb::Database::Open(faulty, kPath, mdb::Access::kReadWrite);
    c.work(db);
    EXPECT_EQ(faulty.SyncCount(), c.syncs_before_close);
  }
  EXPECT_EQ(faulty.SyncCount(), c.syncs_before_close + c.syncs_at_close);
}

void InsertId(mdb::Database& db, std::int32_t id) {
  db.OpenTable("Items").Insert({id});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CommitSync,
    ::testing::Values(SyncCase{"OnlyRead",
                               [](mdb::Database& db) { db.OpenTable("Items").ReadAll(); }, 0, 0},
                      SyncCase{"OneInsert", [](mdb::Database& db) { InsertId(db, 1); }, 2, 0},
                      SyncCase{"ThreeInserts",
                               [](mdb::Database& db) {
                                 for (std::int32_t id = 1; id <= 3; ++id) InsertId(db, id);
                               },
                               6, 0},
                      SyncCase{"ThreeInsertsInATransaction",
                               [](mdb::Database& db) {
                                 db.BeginTransaction();
                                 for (std::int32_t id = 1; id <= 3; ++id) InsertId(db, id);
                                 db.CommitTransaction();
                               },
                               2, 0},
                      SyncCase{"TableCreated",
                               [](mdb::Database& db) {
                                 mdb::TableDesign other = ItemsDesign();
                                 other.name = "Other";
                                 db.CreateTable(other);
                               },
                               2, 0},
                      // A refused change commits nothing.
                      SyncCase{"RefusedInsert",
                               [](mdb::Database& db) {
                                 EXPECT_THROW(db.OpenTable("Items").Insert({mdb::Null{}}),
                                              platform::Failure);
                               },
                               0, 0},
                      SyncCase{"RolledBack",
                               [](mdb::Database& db) {
                                 db.BeginTransaction();
                                 InsertId(db, 1);
                                 db.RollbackTransaction();
                               },
                               0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
