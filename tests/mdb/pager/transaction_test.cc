// Transactions of the pager through the database: nested commit and
// rollback, a failed change that rolls back alone, nothing in the file
// before the outermost commit, and the refusals DAO users know.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/faulty_env.h"
#include "platform/memory_env.h"
#include "support/failure_matchers.h"

namespace {

constexpr char kPath[] = "/data/txn.mdb";

// ID is a required Long under a primary key, so inserting the same ID twice fails with a duplicate
// key.
mdb::TableDesign ItemsDesign() {
  mdb::TableDesign design;
  design.name = "Items";
  design.columns = {{.name = "ID", .type = mdb::ColumnType::kLong, .required = true},
                    {.name = "Name", .type = mdb::ColumnType::kText, .size = 50}};
  design.indexes = {{.name = "PrimaryKey", .columns = {{"ID", true}}, .primary = true}};
  return design;
}

class Transactions : public ::testing::Test {
 protected:
  // The creating connection closes at the end of the constructor, so every test opens a file
  // holding an empty Items table.
  Transactions() {
    disk.AddFolder("/data");
    mdb::Database db = mdb::Database::Create(disk, kPath, mdb::JetVersion::kJet4);
    db.CreateTable(ItemsDesign());
  }

  // IdsOf reads through the given connection and so sees its uncommitted changes; IdsInFile opens
  // a fresh connection to show what reached the file.
  std::vector<std::int32_t> IdsOf(mdb::Database& db) {
    std::vector<std::int32_t> ids;
    for (const mdb::Row& row : db.OpenTable("Items").ReadAll()) {
      // std::get throws if the first column does not hold an int32_t.
      ids.push_back(std::get<std::int32_t>(row[0]));
    }
    return ids;
  }

  // The fresh connection must also pass the consistency check before its IDs are returned.
  std::vector<std::int32_t> IdsInFile() {
    mdb::Database db = mdb::Database::Open(disk, kPath);
    EXPECT_TRUE(mdb::CheckDatabase(db).empty());
    return IdsOf(db);
  }

  platform::MemoryEnv disk;
};

void Insert(mdb::Database& db, std::int32_t id) {
  db.OpenTable("Items").Insert({id, mdb::Text{"item " + std::to_string(id)}});
}

using Ids = std::vector<std::int32_t>;

struct NestingCase {
  const char* name;
  std::function<void(mdb::Database&)> work;
  Ids seen_inside;  // by the connection before the outermost end
  Ids in_file;      // after it
};

void PrintTo(const NestingCase& c, std::ostream* out) {
  *out << c.name;
}

class TransactionNesting : public Transactions,
                           public ::testing::WithParamInterface<NestingCase> {};

// The outer transaction opened here encloses all work, so the file bytes must be unchanged until
// its commit, and no journal may remain after it.
TEST_P(TransactionNesting, OnlyWhatTheOutermostCommitKeepsReachesTheFile) {
  const NestingCase& c = GetParam();
  const std::string before = *disk.FileBytes(kPath);
  mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
  db.BeginTransaction();
  c.work(db);
  EXPECT_EQ(IdsOf(db), c.seen_inside);
  EXPECT_TRUE(*disk.FileBytes(kPath) == before) << "written before the outermost commit";
  db.CommitTransaction();
  EXPECT_EQ(IdsOf(db), c.in_file);
  EXPECT_EQ(IdsInFile(), c.in_file);
  EXPECT_FALSE(disk.FileBytes(mdb::JournalPathFor(kPath))) << "the journal was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransactionNesting,
    ::testing::Values(NestingCase{"Flat",
                                  [](mdb::Database& db) {
                                    Insert(db, 1);
                                    Insert(db, 2);
                                  },
                                  {1, 2},
                                  {1, 2}},
                      NestingCase{"InnerRolledBack",
                                  [](mdb::Database& db) {
                                    Insert(db, 1);
                                    db.BeginTransaction();
                                    Insert(db, 2);
                                    db.RollbackTransaction();
                                    Insert(db, 3);
                                  },
                                  {1, 3},
                                  {1, 3}},
                      NestingCase{"InnerCommittedThenRolledBackWithTheMiddle",
                                  [](mdb::Database& db) {
                                    Insert(db, 1);
                                    db.BeginTransaction();
                                    Insert(db, 2);
                                    db.BeginTransaction();
                                    Insert(db, 3);
                                    db.CommitTransaction();
                                    db.RollbackTransaction();
                                  },
                                  {1},
                                  {1}},
                      NestingCase{"FailedChangeRollsBackAlone",
                                  [](mdb::Database& db) {
                                    Insert(db, 1);
                                    EXPECT_THAT(
                                        [&] { Insert(db, 1); },
                                        testsupport::ThrowsFailure(platform::err::kDuplicateKey));
                                    Insert(db, 2);
                                  },
                                  {1, 2},
                                  {1, 2}},
                      NestingCase{"TableCreatedAndFilledInside",
                                  [](mdb::Database& db) {
                                    mdb::TableDesign other = ItemsDesign();
                                    other.name = "Other";
                                    db.CreateTable(other);
                                    for (std::int32_t id = 1; id <= 500; ++id) {
                                      db.OpenTable("Other").Insert({id, mdb::Text{"many"}});
                                    }
                                    Insert(db, 9);
                                  },
                                  {9},
                                  {9}}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 inserts and the deletion of Items are undone together, leaving the file byte for byte as
// before; the connection then sees an empty Items and can still commit a new transaction.
TEST_F(Transactions, RollbackOfTheOutermostLeavesTheFileByteForByte) {
  const std::string before = *disk.FileBytes(kPath);
  mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
  db.BeginTransaction();
  for (std::int32_t id = 1; id <= 300; ++id) Insert(db, id);
  db.DeleteTable("Items");
  db.RollbackTransaction();
  EXPECT_TRUE(*disk.FileBytes(kPath) == before);
  EXPECT_EQ(IdsOf(db), Ids{});
  db.BeginTransaction();
  Insert(db, 5);
  db.CommitTransaction();
  EXPECT_EQ(IdsInFile(), Ids{5});
}

// The database is destroyed at the end of the scope with its transaction still open, and the file
// must keep its earlier bytes.
TEST_F(Transactions, AConnectionClosedInsideATransactionRollsItBack) {
  const std::string before = *disk.FileBytes(kPath);
  {
    mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
    db.BeginTransaction();
    Insert(db, 1);
  }
  EXPECT_TRUE(*disk.FileBytes(kPath) == before);
}

// Commit or rollback with no open transaction fails with kNoTransaction; kMaxTransactionDepth
// nested begins succeed and one more fails with kTooManyTransactions.
TEST_F(Transactions, RefusesWhatDaoRefuses) {
  mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
  EXPECT_THAT([&] { db.CommitTransaction(); },
              testsupport::ThrowsFailure(platform::err::kNoTransaction));
  EXPECT_THAT([&] { db.RollbackTransaction(); },
              testsupport::ThrowsFailure(platform::err::kNoTransaction));
  for (int i = 0; i < mdb::Pager::kMaxTransactionDepth; ++i) db.BeginTransaction();
  EXPECT_THAT([&] { db.BeginTransaction(); },
              testsupport::ThrowsFailure(platform::err::kTooManyTransactions));
}

// A transaction syncs the journal once and the database once, however many
// changes it holds; each change outside one is a transaction of its own.
TEST_F(Transactions, SyncsTwiceACommitAndNeverInside) {
  // counting wraps disk and records each write and sync that reaches it.
  platform::FaultyEnv counting(disk);
  mdb::Database db = mdb::Database::Open(counting, kPath, mdb::Access::kReadWrite);
  db.BeginTransaction();
  for (std::int32_t id = 1; id <= 200; ++id) Insert(db, id);
  // None of the 200 inserts wrote or synced anything before the commit.
  EXPECT_EQ(counting.SyncCount(), 0);
  EXPECT_EQ(counting.WriteCount(), 0);
  db.CommitTransaction();
  EXPECT_EQ(counting.SyncCount(), 2);
  // This insert outside a transaction is its own commit, adding 2 syncs for a total of 4.
  Insert(db, 201);
  EXPECT_EQ(counting.SyncCount(), 4);
}

// A full disk while the journal or the pages are written: DAO's error, the
// file as it was, no journal left, and the next transaction works.
TEST_F(Transactions, AFullDiskAtAnyWriteOfTheCommitChangesNothing) {
  const std::string before = *disk.FileBytes(kPath);
  // Each try starts from a fresh copy of the original file and stops the disk after budget bytes,
  // raising it by 4096 each time, e.g. 0, then 4096, then 8192; it ends at the first budget that
  // lets the commit through.
  for (std::uint64_t budget = 0;; budget += 4096) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
    platform::MemoryEnv copy;
    copy.AddFolder("/data");
    copy.PutFile(kPath, before);
    platform::FaultyEnv full(copy);
    mdb::Database db = mdb::Database::Open(full, kPath, mdb::Access::kReadWrite);
    db.BeginTransaction();
    for (std::int32_t id = 1; id <= 300; ++id) Insert(db, id);
    full.LimitDiskTo(budget);
    try {
      db.CommitTransaction();
    } catch (const platform::Failure& failure) {
      // A failed commit must report kNotEnoughSpace, leave the file as it was with no journal, and
      // leave the connection empty but still usable once space returns.
      EXPECT_EQ(failure.number(), platform::err::kNotEnoughSpace) << failure.description();
      EXPECT_TRUE(*copy.FileBytes(kPath) == before);
      EXPECT_FALSE(copy.FileBytes(mdb::JournalPathFor(kPath)));
      EXPECT_EQ(IdsOf(db), Ids{});
      // Half the largest uint64_t lifts the limit so far that the recovery insert cannot run out
      // of space.
      full.LimitDiskTo(~std::uint64_t{0} / 2);
      Insert(db, 7);
      EXPECT_EQ(IdsOf(db), Ids{7});
      continue;
    }
    // At a budget of 0 the commit has no room to write, so success is only expected at a later
    // budget, with all 300 rows kept.
    EXPECT_GT(budget, 0u);
    EXPECT_EQ(IdsOf(db).size(), 300u);
    break;
  }
}

}  // namespace
