// A committed change reaches the medium when the database is closed: the
// file is synced once at close after any number of commits, and not at all
// when nothing was committed.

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

class CommitSyncAtClose : public ::testing::TestWithParam<SyncCase> {
 protected:
  // faulty wraps memory and is built after it because memory is declared first; the set-up writes
  // to memory directly, so its syncs are not in faulty's count.
  CommitSyncAtClose() : faulty(memory) {
    memory.AddFolder("/data");
    mdb::Database db = mdb::Database::Create(memory, kPath, mdb::JetVersion::kJet4);
    db.CreateTable(ItemsDesign());
  }

  platform::MemoryEnv memory;
  platform::FaultyEnv faulty;
};

// The count is taken once while the connection is open and again after it is destroyed, so the
// difference is what closing synced.
TEST_P(CommitSyncAtClose, SyncsOnceAtCloseWhenACommitWroteToTheFile) {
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
    Changes, CommitSyncAtClose,
    ::testing::Values(SyncCase{"OnlyRead",
                               [](mdb::Database& db) { db.OpenTable("Items").ReadAll(); }, 0, 0},
                      SyncCase{"OneInsert", [](mdb::Database& db) { InsertId(db, 1); }, 0, 1},
                      SyncCase{"ThreeInserts",
                               [](mdb::Database& db) {
                                 for (std::int32_t id = 1; id <= 3; ++id) InsertId(db, id);
                               },
                               0, 1},
                      SyncCase{"TableCreated",
                               [](mdb::Database& db) {
                                 mdb::TableDesign other = ItemsDesign();
                                 other.name = "Other";
                                 db.CreateTable(other);
                               },
                               0, 1},
                      // A refused change commits nothing.
                      SyncCase{"RefusedInsert",
                               [](mdb::Database& db) {
                                 EXPECT_THROW(db.OpenTable("Items").Insert({mdb::Null{}}),
                                              platform::Failure);
                               },
                               0, 0},
                      // An explicit flush syncs the committed change; close has nothing left.
                      SyncCase{"FlushedBeforeClose",
                               [](mdb::Database& db) {
                                 InsertId(db, 1);
                                 db.pager().Flush();
                                 // The second Flush finds nothing new committed, so the count
                                 // stays at the one sync of the first.
                                 db.pager().Flush();
                               },
                               1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
