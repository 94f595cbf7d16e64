// Random sequences of Insert, Update and Delete (fixed seeds) checked against
// an in-memory model after every step: the engine reads exactly the model's
// rows at their addresses, refusals (duplicate keys) change nothing, and the
// consistency check finds nothing new at checkpoints and at the end.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"

namespace {

using Model = std::map<mdb::RowPointer, mdb::Row>;

// The consistency check runs at steps 250, 500 and so on; a 1500-step scenario gets six
// checkpoints plus the final one.
constexpr int kCheckEvery = 250;

struct Scenario {
  std::string name;
  std::string sample;
  std::string table;
  int steps;
  unsigned seed;
};

void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

// Draws every value from one mt19937 seeded from the scenario, so a seed always replays the same
// sequence; it keeps a reference to the table, which must outlive it.
class RandomRows {
 public:
  RandomRows(mdb::Table& table, bool jet4, unsigned seed)
      : table_(table), jet4_(jet4), random_(seed) {}

  // A row of random values for every column; key columns draw from a small
  // range so that duplicates occur.
  mdb::Row Make() {
    const auto& columns = table_.definition().columns;
    mdb::Row row(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) row[c] = Value(columns[c]);
    return row;
  }

  // Uniform integer in 0 to n-1; n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  // The Null draw (one in eight) is taken before the switch for every column, Boolean included,
  // though Booleans never become Null.
  mdb::Value Value(const mdb::ColumnDefinition& column) {
    const bool null = Below(8) == 0 && column.type != mdb::ColumnType::kBoolean;
    switch (column.type) {
      case mdb::ColumnType::kBoolean:
        return Below(2) == 1;
      case mdb::ColumnType::kByte:
        return null ? mdb::Value{} : mdb::Value{static_cast<std::uint8_t>(Below(256))};
      case mdb::ColumnType::kInteger:
        // Below(65536) - 32768 covers -32768 to 32767.
        return null ? mdb::Value{} : mdb::Value{static_cast<std::int16_t>(Below(65536) - 32768)};
      case mdb::ColumnType::kLong:
        return null ? mdb::Value{}
                    : mdb::Value{static_cast<std::int32_t>(Below(1 << 30) - Below(1 << 30))};
      case mdb::ColumnType::kDouble:
        // Multiples of 1/7 from 0 to 999999/7.
        return null ? mdb::Value{} : mdb::Value{Below(1000000) / 7.0};
      case mdb::ColumnType::kDateTime:
        // Day numbers from 30000 to 49999.
        return null ? mdb::Value{} : mdb::Value{mdb::Date{30000.0 + Below(20000)}};
      case mdb::ColumnType::kCurrency:
        return null ? mdb::Value{} : mdb::Value{mdb::Currency{Below(1 << 30) * 7LL}};
      case mdb::ColumnType::kText: {
        // The primary key A of Table1: a few hundred keys; never Null.
        if (column.name == "A") return mdb::Text{"k" + std::to_string(Below(400))};
        if (null) return mdb::Null{};
        // Jet4 halves column.length; e.g. length 50 gives limit 25 and a text of 1 to 25 letters,
        // and at most 60 in any case.
        std::size_t limit = column.length / (jet4_ ? 2u : 1u);
        std::string s(1 + Below(static_cast<int>(std::min<std::size_t>(limit, 60))), 'x');
        for (char& ch : s) ch = static_cast<char>('a' + Below(26));
        return mdb::Text{s};
      }
      case mdb::ColumnType::kMemo: {
        if (null) return mdb::Null{};
        // One column takes values of several pages; the others stay small so
        // that the file keeps within what its free-page map covers.
        const bool large = column.name == "PROJ_PROP_AUTHOR" && Below(4) == 0;
        // PROJ_PROP_AUTHOR gets 1 to 9000 characters one time in four, otherwise 1 to 80, as do
        // the other memo columns.
        std::string s(1 + Below(large ? 9000 : 80), 'm');
        // Every seventh character becomes a random letter, the rest stay 'm'.
        for (std::size_t i = 0; i < s.size(); i += 7) s[i] = static_cast<char>('a' + Below(26));
        return mdb::Memo{s};
      }
      case mdb::ColumnType::kOle: {
        if (null) return mdb::Null{};
        // The inner draw picks the size bound: one time in four up to 11999 bytes, else up to 99;
        // zero bytes is possible.
        std::vector<std::byte> bytes(static_cast<std::size_t>(Below(Below(4) == 0 ? 12000 : 100)));
        for (auto& b : bytes) b = static_cast<std::byte>(Below(256));
        return mdb::Ole{bytes};
      }
      // Column types not listed always get Null.
      default:
        return mdb::Null{};
    }
  }

  mdb::Table& table_;
  bool jet4_;
  std::mt19937 random_;
};

class RowWriteRandom : public ::testing::TestWithParam<Scenario> {};

TEST_P(RowWriteRandom, EveryStepMatchesTheModel) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Scenario& s = GetParam();
  mdbtest::WritableCopy copy(s.sample);
  mdb::Database db = copy.Open();
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable(s.table);
  Model model;
  // The model starts with the rows the sample already holds, keyed by address.
  table.Scan([&](mdb::RowPointer at, mdb::Row&& row) { model.emplace(at, std::move(row)); });
  RandomRows random(table, db.format().jet4(), s.seed);
  int refused = 0;
  for (int step = 1; step <= s.steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // An empty model forces an insert; otherwise 0 to 4 inserts (half), 5 to 7 updates, 8 and 9
    // delete.
    const int op = model.empty() ? 0 : random.Below(10);
    // A uniformly chosen existing entry; only called when op is 5 or more, so the model is not
    // empty.
    auto pick = [&] {
      auto it = model.begin();
      std::advance(it, random.Below(static_cast<int>(model.size())));
      return it;
    };
    // A snapshot of the whole file, compared after a refusal.
    const std::string before = copy.Bytes();
    try {
      if (op < 5) {
        mdb::Row row = random.Make();
        mdb::RowPointer at = table.Insert(row);
        // The model stores the row as read back, and the next line checks that it equals what was
        // written.
        ASSERT_TRUE(model.emplace(at, *table.ReadRow(at)).second);
        ASSERT_EQ(model[at], row);
      } else if (op < 8) {
        auto it = pick();
        mdb::Row row = random.Make();
        table.Update(it->first, row);
        it->second = row;
      } else {
        auto it = pick();
        table.Delete(it->first);
        model.erase(it);
      }
    } catch (const platform::Failure& failure) {
      // Only 3022 (duplicate key) is tolerated. The model is untouched because its update comes
      // after the call that threw.
      ASSERT_EQ(failure.number(), 3022) << failure.what();
      ASSERT_EQ(copy.Bytes(), before) << "a refused change altered the file";
      ++refused;
    }
    // The full scan runs after every step, refusals included.
    Model read;
    table.Scan([&](mdb::RowPointer at, mdb::Row&& row) { read.emplace(at, std::move(row)); });
    ASSERT_TRUE(read == model) << "the table differs from the model";
    if (step % kCheckEvery == 0) {
      ASSERT_EQ(mdbtest::NewFindings(db, findings), "");
    }
  }
  EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
  // A new read-only connection checks that the file, not just the open table, matches the model.
  mdb::Database fresh = copy.Open(mdb::Access::kRead);
  Model reread;
  fresh.OpenTable(s.table).Scan(
      [&](mdb::RowPointer at, mdb::Row&& row) { reread.emplace(at, std::move(row)); });
  EXPECT_TRUE(reread == model);
  // In the indexed scenarios at least one duplicate key must have been refused.
  if (s.name.find("Indexed") != std::string::npos) {
    EXPECT_GT(refused, 0) << "the keys never collided: the test is too weak";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RowWriteRandom,
    ::testing::Values(Scenario{"Jet4Indexed", "testV2000.mdb", "Table1", 1500, 1},
                      Scenario{"Jet3Indexed", "testV1997.mdb", "Table1", 1500, 2},
                      Scenario{"Jet4LongValues", "test2V2000.mdb", "MSP_PROJECTS", 400, 3},
                      Scenario{"Jet3LongValues", "test2V1997.mdb", "MSP_PROJECTS", 400, 4},
                      // Tables as Access left them: deleted columns, rows Jet moved
                      // away (overflow pointers), rows Jet deleted.
                      Scenario{"Jet4DeletedColumns", "delColTestV2000.mdb", "Table1", 300, 5},
                      Scenario{"Jet4OverflowRows", "overflowTestV2000.mdb", "Table1", 300, 6},
                      Scenario{"Jet4DeletedRows", "delTestV2000.mdb", "Table", 300, 7},
                      Scenario{"Jet3DeletedRows", "delTestV1997.mdb", "Table", 300, 8}),
    [](const auto& info) { return info.param.name; });

}  // namespace
