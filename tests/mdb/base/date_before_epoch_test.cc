// Date/Time values around and before 1899-12-30, where an OLE date counts
// its days backwards but its time of day forwards: split into calendar
// parts, written as ISO 8601, and stored and read back through the engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdb/base/numeric_codec.h"
#include "mdb/database.h"
#include "platform/memory_env.h"

namespace {

// Checks OLE Date/Time values from 1899-12-31 back to the year 100, in both the calendar split and
// the round trip through a file; for example, -1.75 is 1899-12-29 18:00. Dates() pairs each number
// with its calendar parts and ISO text. One test splits and formats every case. The other stores
// them all in a new Jet 3 or Jet 4 file in a MemoryEnv, reopens it, and expects the same doubles
// back in insert order.
struct DateCase {
  double ole;
  mdb::DateParts parts;
  const char* iso;
};

// Days from 1899-12-30 by the proleptic Gregorian calendar; the time of day
// is the fraction's magnitude.
const std::vector<DateCase>& Dates() {
  // -2.5 is two days back at 12:00. 1600-02-29 exists because 1600 is a Gregorian leap year.
  static const std::vector<DateCase> cases = {
      {1.0, {1899, 12, 31, 0, 0, 0, 0}, "1899-12-31T00:00:00"},
      {0.0, {1899, 12, 30, 0, 0, 0, 0}, "1899-12-30T00:00:00"},
      {0.5, {1899, 12, 30, 12, 0, 0, 0}, "1899-12-30T12:00:00"},
      {-1.0, {1899, 12, 29, 0, 0, 0, 0}, "1899-12-29T00:00:00"},
      {-1.75, {1899, 12, 29, 18, 0, 0, 0}, "1899-12-29T18:00:00"},
      {-2.5, {1899, 12, 28, 12, 0, 0, 0}, "1899-12-28T12:00:00"},
      {-363.0, {1899, 1, 1, 0, 0, 0, 0}, "1899-01-01T00:00:00"},
      {-36522.0, {1800, 1, 1, 0, 0, 0, 0}, "1800-01-01T00:00:00"},
      {-36522.25, {1800, 1, 1, 6, 0, 0, 0}, "1800-01-01T06:00:00"},
      {-109512.5, {1600, 2, 29, 12, 0, 0, 0}, "1600-02-29T12:00:00"},
      {-657434.0, {100, 1, 1, 0, 0, 0, 0}, "0100-01-01T00:00:00"},
      {-657434.4375, {100, 1, 1, 10, 30, 0, 0}, "0100-01-01T10:30:00"},
  };
  return cases;
}

TEST(DateBeforeEpoch, SplitsIntoTheCalendarDayAndTime) {
  for (const DateCase& c : Dates()) {
    // Split parts and ISO text are checked against the same case, so SplitOleDate and
    // DateToIso8601 must agree.
    const mdb::DateParts p = mdb::SplitOleDate(c.ole);
    EXPECT_EQ(p.year, c.parts.year) << c.iso;
    EXPECT_EQ(p.month, c.parts.month) << c.iso;
    EXPECT_EQ(p.day, c.parts.day) << c.iso;
    EXPECT_EQ(p.hour, c.parts.hour) << c.iso;
    EXPECT_EQ(p.minute, c.parts.minute) << c.iso;
    EXPECT_EQ(p.second, c.parts.second) << c.iso;
    EXPECT_EQ(mdb::DateToIso8601(mdb::Date{c.ole}), c.iso);
  }
}

class DateBeforeEpochStored : public ::testing::TestWithParam<mdb::JetVersion> {};

INSTANTIATE_TEST_SUITE_P(Versions, DateBeforeEpochStored,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

TEST_P(DateBeforeEpochStored, ReadsBackTheSameDateAndTime) {
  platform::MemoryEnv env;
  env.AddFolder("/data");
  constexpr char kPath[] = "/data/dates.mdb";
  mdb::ColumnDesign when;
  when.name = "When";
  when.type = mdb::ColumnType::kDateTime;
  {
    mdb::Database db = mdb::Database::Create(env, kPath, GetParam());
    db.CreateTable({"Dates", {when}, {}});
    mdb::Table table = db.OpenTable("Dates");
    // Each case becomes a one-column row in Dates() order; the index check below relies on ReadAll
    // returning that order.
    for (const DateCase& c : Dates()) table.Insert({mdb::Date{c.ole}});
  }
  mdb::Database db = mdb::Database::Open(env, kPath);
  const std::vector<mdb::Row> rows = db.OpenTable("Dates").ReadAll();
  ASSERT_EQ(rows.size(), Dates().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DateCase& c = Dates()[i];
    const auto* stored = std::get_if<mdb::Date>(&rows[i].at(0));
    ASSERT_NE(stored, nullptr) << c.iso;
    // Exact equality: storing and reading must not change the double at all.
    EXPECT_EQ(stored->ole, c.ole) << c.iso;
    EXPECT_EQ(mdb::DateToIso8601(*stored), c.iso);
  }
}

}  // namespace
