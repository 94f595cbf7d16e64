// A write that fails half-way: for every N, the N-th write of the file during
// one change fails. The database then opens, the consistency check finds
// nothing new, and the table holds either the rows from before the change or
// the rows after it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "platform/faulty_env.h"

namespace {

using Rows = std::map<mdb::RowPointer, mdb::Row>;

// Upper bound on N: if the change still fails when its 200th write is the one made to fail, the
// test fails instead of looping further.
constexpr int kMaxWrites = 200;

// One parameter of the fault test; `name` is both what PrintTo shows and the generated test name.
struct Scenario {
  std::string name;
  std::string sample;
  std::string table;
  // The change under test (one operation).
  std::function<void(mdb::Table&)> change;
  // Changes made before, without faults (none when empty).
  std::function<void(mdb::Table&)> prepare = {};
};

// The fill rows take ids from 1000 upward, and the "moves" scenario finds its row by this first
// id.
constexpr int kFirstFillId = 1000;

// Rows enough to fill the table's pages; the first of them ends on a full page.
void FillPages(mdb::Table& t) {
  // 300 inserts with ids 1000 to 1299, texts "r0" to "r299" and the loop index in the last column.
  for (int i = 0; i < 300; ++i) {
    t.Insert({std::int32_t{kFirstFillId + i}, mdb::Null{}, mdb::Null{},
              mdb::Text{"r" + std::to_string(i)}, std::int32_t{i}});
  }
}

// Scans the whole table, so if several rows carry the id the last one scanned wins; value() throws
// std::bad_optional_access when none does.
mdb::RowPointer RowWithId(mdb::Table& t, int id) {
  std::optional<mdb::RowPointer> found;
  t.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
    if (row[0] == mdb::Value{std::int32_t{id}}) found = at;
  });
  return found.value();
}

void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

// Opens a separate read-only connection on the file, so the rows come from what reached the file
// and not from a writer's in-memory state.
Rows ReadRows(platform::Env& env, const std::string& table) {
  mdb::Database db = mdb::Database::Open(env, mdbtest::WritableCopy::kPath, mdb::Access::kRead);
  Rows rows;
  db.OpenTable(table).Scan([&](mdb::RowPointer at, mdb::Row&& row) { rows.emplace(at, row); });
  return rows;
}

// Address of the first row in scan order; throws via value() on an empty table.
mdb::RowPointer FirstRow(mdb::Table& table) {
  std::optional<mdb::RowPointer> first;
  table.Scan([&](mdb::RowPointer at, mdb::Row&&) {
    if (!first) first = at;
  });
  return first.value();
}

// Starts from an all-Null row, sets id, name and a memo of memo_size 'q' characters (10000 in the
// three-page scenario), and puts false in every Boolean column rather than leaving what NullRow
// gave.
mdb::Row ProjectRow(mdb::Table& table, std::size_t memo_size) {
  mdb::Row row = mdbtest::NullRow(table);
  row[mdbtest::ColumnOf(table, "PROJ_ID")] = std::int32_t{4242};
  row[mdbtest::ColumnOf(table, "PROJ_NAME")] = mdb::Text{"failing write"};
  row[mdbtest::ColumnOf(table, "PROJ_PROP_AUTHOR")] = mdb::Memo{std::string(memo_size, 'q')};
  for (std::size_t c = 0; c < row.size(); ++c)
    if (table.definition().columns[c].type == mdb::ColumnType::kBoolean) row[c] = false;
  return row;
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> out;
  for (std::string sample : {"test2V2000.mdb", "test2V1997.mdb"}) {
    const std::string v = sample == "test2V2000.mdb" ? "Jet4" : "Jet3";
    out.push_back({v + "InsertWithThreePageMemo", sample, "MSP_PROJECTS",
                   [](mdb::Table& t) { t.Insert(ProjectRow(t, 10000)); }});
    // Replaces the first row with one whose four extra memo columns hold 60 characters each, so
    // the stored row is larger than before.
    out.push_back({v + "UpdateThatGrowsTheRow", sample, "MSP_PROJECTS", [](mdb::Table& t) {
                     mdb::Row row = ProjectRow(t, 20);
                     for (const char* name : {"PROJ_PROP_CATEGORY", "PROJ_PROP_COMPANY",
                                              "PROJ_PROP_KEYWORDS", "PROJ_PROP_MANAGER"})
                       row[mdbtest::ColumnOf(t, name)] = mdb::Memo{std::string(60, 'z')};
                     t.Update(FirstRow(t), row);
                   }});
    out.push_back({v + "DeleteWithLongValues", sample, "MSP_PROJECTS",
                   [](mdb::Table& t) { t.Delete(FirstRow(t)); }});
  }
  // These scenarios fill pages first without faults, so the updated row has no room where it sits.
  for (std::string sample : {"indexTestV2000.mdb", "indexTestV1997.mdb"}) {
    const std::string v = sample == "indexTestV2000.mdb" ? "Jet4" : "Jet3";
    out.push_back({v + "UpdateThatMovesTheRow", sample, "Table1",
                   [](mdb::Table& t) {
                     // Rewrites the row with id 1000 with a 50-character text and -1 in the last
                     // column, enough to make it leave its page.
                     t.Update(RowWithId(t, kFirstFillId),
                              {std::int32_t{kFirstFillId}, mdb::Null{}, mdb::Null{},
                               mdb::Text{std::string(50, 'g')}, std::int32_t{-1}});
                   },
                   FillPages});
  }
  out.push_back(
      {"Jet4InsertIntoIndexedTable", "indexTestV2000.mdb", "Table1", [](mdb::Table& t) {
         t.Insert({std::int32_t{777}, mdb::Null{}, mdb::Null{}, mdb::Text{"x"}, std::int32_t{1}});
       }});
  return out;
}

class RowWriteFault : public ::testing::TestWithParam<Scenario> {};

TEST_P(RowWriteFault, EveryFailedWriteLeavesTheOldOrTheNewState) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Scenario& s = GetParam();
  // The state after a change that did not fail.
  auto prepared = [&](mdbtest::WritableCopy& copy) {
    if (!s.prepare) return;
    mdb::Database db = copy.Open();
    mdb::Table table = db.OpenTable(s.table);
    s.prepare(table);
  };
  // A fault-free run on a reference copy supplies the two acceptable outcomes, old_rows and
  // new_rows.
  mdbtest::WritableCopy reference(s.sample);
  prepared(reference);
  const Rows old_rows = ReadRows(reference.env, s.table);
  std::set<std::string> findings;
  {
    mdb::Database db = reference.Open();
    findings = mdbtest::FindingLines(db);
    mdb::Table table = db.OpenTable(s.table);
    s.change(table);
  }
  const Rows new_rows = ReadRows(reference.env, s.table);
  // A change that alters no rows could not tell "old" from "new", so the test stops here.
  ASSERT_NE(old_rows, new_rows);
  if (s.name.find("Moves") != std::string::npos) {
    mdb::Database db = reference.Open(mdb::Access::kRead);
    ASSERT_EQ(mdbtest::MovedRows(db, s.table), 1u)
        << "the row did not move: the scenario is too weak";
  }

  int failures = 0;
  // Each n starts from a fresh copy. If the change makes 5 writes, n = 1 to 5 each throw and must
  // leave old_rows; at n = 6 it succeeds, failures is 5, and the test returns.
  for (int n = 1; n <= kMaxWrites; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    mdbtest::WritableCopy copy(s.sample);
    prepared(copy);
    // The database is opened through the faulty wrapper, and the fault is armed only after opening
    // the table, so the counted writes belong to the change.
    platform::FaultyEnv faulty(copy.env);
    bool failed = false;
    {
      mdb::Database db =
          mdb::Database::Open(faulty, mdbtest::WritableCopy::kPath, mdb::Access::kReadWrite);
      mdb::Table table = db.OpenTable(s.table);
      faulty.FailWrite(n);
      try {
        s.change(table);
      } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.number(), platform::err::kDeviceIo) << failure.what();
        failed = true;
      }
    }
    mdb::Database reopened = copy.Open(mdb::Access::kRead);
    EXPECT_EQ(mdbtest::NewFindings(reopened, findings), "");
    const Rows rows = ReadRows(copy.env, s.table);
    // No failure means n was past the change's last write, so the full new state must be there and
    // at least one earlier n must have failed.
    if (!failed) {
      EXPECT_EQ(rows, new_rows);
      EXPECT_GT(failures, 0) << "the change wrote nothing";
      return;
    }
    ++failures;
    EXPECT_EQ(rows, old_rows) << "a failed change left part of itself behind";
  }
  FAIL() << "the change still fails after " << kMaxWrites << " writes";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RowWriteFault, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
