// Power loss at every write of a change: the disk keeps what was synced and
// a random part of the writes since, the last one possibly torn. Opened
// again, the database puts back its journal, checks clean and holds the
// state before the change or after it, byte for byte, and takes the next
// change.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/pager/rollback_journal.h"
#include "mdb/support/two_index_table.h"
#include "mdb/support/write_copy.h"
#include "platform/memory_env.h"
#include "platform/power_loss_env.h"
#include "support/test_names.h"

namespace {

// Every run, the dry run and each crash run alike, puts the same starting bytes at this path on a
// fresh in-memory disk.
constexpr char kPath[] = "/db.mdb";
// Each crash point is tried once per seed; the seed decides which of the writes since the last
// sync survive and how the last one is torn, so three seeds give three different damaged disks for
// the same write.
constexpr std::uint64_t kSeeds[] = {1, 2, 3};

// A labelled change; the label goes into the trace so a failure names the change that broke.
struct Change {
  const char* what;
  std::function<void(mdb::Database&)> apply;
};

// Scans the whole table and keeps the pointer of the last row whose first column equals id;
// value() throws std::bad_optional_access when no row matches, so a missing id ends the change
// with an exception.
mdb::RowPointer RowWithId(mdb::Table& table, std::int32_t id) {
  std::optional<mdb::RowPointer> found;
  table.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
    if (row[0] == mdb::Value{id}) found = at;
  });
  return found.value();
}

// All but the first change work on the table Ready with ids 1 to 40, made in the test below; the
// ids 3 and 7 used here come from that setup.
const Change kChanges[] = {
    {"create a table with indexes",
     [](mdb::Database& db) { db.CreateTable(mdbtest::TwoIndexTable("Fresh")); }},
    {"insert a row with a long value",
     [](mdb::Database& db) {
       db.OpenTable("Ready").Insert(
           {std::int32_t{500}, mdb::Text{"press"}, mdb::Memo{std::string(5000, 'm')}});
     }},
    {"update a row so that it moves",
     [](mdb::Database& db) {
       mdb::Table t = db.OpenTable("Ready");
       t.Update(RowWithId(t, 3), {std::int32_t{3}, mdb::Text{std::string(50, 'u')},
                                  mdb::Memo{std::string(3000, 'v')}});
     }},
    {"delete a row",
     [](mdb::Database& db) {
       mdb::Table t = db.OpenTable("Ready");
       t.Delete(RowWithId(t, 7));
     }},
    {"insert rows that split index pages in one transaction",
     [](mdb::Database& db) {
       // The 400 inserts run in one transaction, so they form one change that must come back all
       // or nothing after a crash.
       db.BeginTransaction();
       mdb::Table t = db.OpenTable("Ready");
       for (std::int32_t id = 1000; id < 1400; ++id) {
         t.Insert({id, mdb::Text{"machine " + std::to_string(id % 17)}, mdb::Null{}});
       }
       db.CommitTransaction();
     }},
    {"delete a table", [](mdb::Database& db) { db.DeleteTable("Ready"); }},
    {"rename a column",
     [](mdb::Database& db) { db.RenameColumn("Ready", "machine_type", "category_id"); }},
};

// Joins each finding into one line; an empty string means the check found nothing, and comparing
// strings prints every finding when it fails.
std::string Findings(mdb::Database& db) {
  std::string out;
  for (const auto& f : mdb::CheckDatabase(db)) {
    out += f.object + " page " + std::to_string(f.page) + ": " + f.problem + "\n";
  }
  return out;
}

// Dry run of the change with no power cut, counting its writes through the same wrapper the crash
// runs use; writes is set to that count and the bytes returned are the new state.
std::string After(const std::string& before, const Change& change, int& writes) {
  platform::MemoryEnv disk;
  disk.PutFile(kPath, before);
  platform::PowerLossEnv env(disk);
  {
    // The database lives only in this scope, so the writes made while it closes are counted and
    // are in the bytes read below.
    mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
    change.apply(db);
  }
  writes = env.WriteCount();
  return *disk.FileBytes(kPath);
}

class PowerLoss : public ::testing::TestWithParam<const char*> {};

TEST_P(PowerLoss, AtEveryWriteLeavesTheOldOrTheNewState) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // Builds the common start: a copy of the sample with the table Ready holding rows 1 to 40.
  mdbtest::WritableCopy base(GetParam());
  {
    mdb::Database db = base.Open();
    db.CreateTable(mdbtest::TwoIndexTable("Ready"));
    mdb::Table t = db.OpenTable("Ready");
    for (std::int32_t id = 1; id <= 40; ++id) {
      t.Insert({id, mdb::Text{"saw " + std::to_string(id)}, mdb::Memo{"blade"}});
    }
  }
  // Read after the database above has closed, so these are the bytes every run starts from.
  const std::string before = base.Bytes();
  int crashes = 0;
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    int total = 0;
    const std::string after = After(before, change, total);
    // A change that left the bytes equal would make the old-or-new check below pass whatever
    // recovery did.
    ASSERT_NE(after, before);
    // Each write of the dry run becomes the crash point once, up to the last.
    for (int n = 1; n <= total; ++n) {
      for (std::uint64_t seed : kSeeds) {
        SCOPED_TRACE("power lost at write " + std::to_string(n) + " of " + std::to_string(total) +
                     ", seed " + std::to_string(seed));
        platform::MemoryEnv disk;
        disk.PutFile(kPath, before);
        platform::PowerLossEnv env(disk);
        env.CutPowerAtWrite(n, seed);
        try {
          mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
          change.apply(db);
          // Reached only if the change finished without hitting write n, that is, this run made
          // fewer writes than the dry run.
          ADD_FAILURE() << "the power cut was not noticed";
        } catch (const platform::PowerCut&) {
        }
        // Turns the disk into what survives the cut; from here only disk is used, not the wrapper.
        env.ApplyPowerLoss();
        ++crashes;
        // Opening the damaged file read-write puts the journal back before anything is checked.
        mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
        const std::string now = *disk.FileBytes(kPath);
        EXPECT_TRUE(now == before || now == after) << "neither the old nor the new state";
        EXPECT_FALSE(disk.FileBytes(mdb::JournalPathFor(kPath)));
        EXPECT_EQ(Findings(db), "");
        // Only once per change, after the last write and with the first seed, a further table is
        // made to show the recovered file takes new changes.
        if (n == total && seed == kSeeds[0]) {
          mdb::TableDesign next = mdbtest::TwoIndexTable("Next");
          db.CreateTable(next);
          EXPECT_EQ(Findings(db), "");
        }
      }
    }
  }
  // Records how many crash points were tried in the test's output.
  RecordProperty("crash_points", crashes);
}

INSTANTIATE_TEST_SUITE_P(Samples, PowerLoss, ::testing::Values("testV1997.mdb", "test2V2000.mdb"),
                         [](const auto& info) { return testsupport::TestName(info.param); });

}  // namespace
