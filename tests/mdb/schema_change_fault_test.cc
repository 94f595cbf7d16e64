// Changes under write faults: for every N, the N-th write of the change
// fails. The failure is reported, and the database then opens, checks clean
// and holds the state before the change byte for byte (the pager puts the
// old bytes back), or the whole change.

#include <gtest/gtest.h>

#include <functional>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/support/two_index_table.h"
#include "mdb/support/write_copy.h"
#include "platform/faulty_env.h"
#include "platform/memory_env.h"
#include "support/test_names.h"

namespace {

struct Change {
  const char* what;
  std::function<void(mdb::Database&)> apply;
  std::function<bool(mdb::Database&)> done;  // the new state is there
};

bool HasTable(mdb::Database& db, const char* name) {
  for (const auto* e : db.Tables()) {
    if (e->name == name) return true;
  }
  return false;
}

const Change kChanges[] = {
    {"create a table with indexes",
     [](mdb::Database& db) { db.CreateTable(mdbtest::TwoIndexTable("Fresh")); },
     [](mdb::Database& db) { return HasTable(db, "Fresh"); }},
    {"add a row to it",
     [](mdb::Database& db) {
       mdb::Table t = db.OpenTable("Ready");
       t.Insert({std::int32_t{7}, mdb::Text{"press"}, mdb::Memo{std::string(5000, 'm')}});
     },
     [](mdb::Database& db) { return db.OpenTable("Ready").ReadAll().size() == 2; }},
    {"delete a table", [](mdb::Database& db) { db.DeleteTable("Ready"); },
     [](mdb::Database& db) { return !HasTable(db, "Ready"); }},
    {"rename a column",
     [](mdb::Database& db) { db.RenameColumn("Ready", "machine_type", "category_id"); },
     [](mdb::Database& db) {
       return db.OpenTable("Ready").definition().FindColumn("category_id").has_value();
     }},
};

std::string Findings(mdb::Database& db) {
  std::string out;
  for (const auto& f : mdb::CheckDatabase(db)) {
    out += f.object + " page " + std::to_string(f.page) + ": " + f.problem + "\n";
  }
  return out;
}

class SchemaFault : public ::testing::TestWithParam<const char*> {};

TEST_P(SchemaFault, EveryFailedWriteLeavesTheOldOrTheNewState) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // The starting point: the sample with one table of our own, holding a row.
  mdbtest::WritableCopy base(GetParam());
  {
    mdb::Database db = base.Open();
    db.CreateTable(mdbtest::TwoIndexTable("Ready"));
    db.OpenTable("Ready").Insert({std::int32_t{1}, mdb::Text{"saw"}, mdb::Memo{"blade"}});
  }
  const std::string before = base.Bytes();

  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    // The change without faults: how many writes it makes and what it leaves.
    platform::MemoryEnv clean_env;
    clean_env.PutFile("/db.mdb", before);
    platform::FaultyEnv counter(clean_env);
    {
      mdb::Database db = mdb::Database::Open(counter, "/db.mdb", mdb::Access::kReadWrite);
      int writes_before = counter.WriteCount();
      change.apply(db);
      ASSERT_GT(counter.WriteCount(), writes_before);
    }
    const int total = counter.WriteCount();

    for (int n = 1; n <= total; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(total) + " fails");
      platform::MemoryEnv env;
      env.PutFile("/db.mdb", before);
      platform::FaultyEnv faulty(env);
      faulty.FailWrite(n);
      bool failed = false;
      try {
        mdb::Database db = mdb::Database::Open(faulty, "/db.mdb", mdb::Access::kReadWrite);
        change.apply(db);
      } catch (const platform::Failure& failure) {
        failed = true;
        EXPECT_NE(failure.number(), 0);
        EXPECT_FALSE(failure.description().empty());
      }
      EXPECT_TRUE(failed) << "a failed write was not reported";
      mdb::Database reopened = mdb::Database::Open(env, "/db.mdb");
      EXPECT_TRUE(*env.FileBytes("/db.mdb") == before || change.done(reopened))
          << "neither the old nor the new state";
      EXPECT_EQ(Findings(reopened), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SchemaFault, ::testing::Values("testV1997.mdb", "test2V2000.mdb"),
                         [](const auto& info) { return testsupport::TestName(info.param); });

}  // namespace
