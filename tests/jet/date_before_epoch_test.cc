// Dates around and before 1899-12-30 as DAO converts them: a text
// "YYYY-MM-DD[ HH:MM[:SS]]" written into a Date/Time field, the text CStr
// makes of a date, and both ways through a recordset on a stored table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/engine.h"
#include "jet/value_convert.h"
#include "support/small_db.h"

namespace {

using mdb::ColumnType;

struct DateCase {
  const char* text;  // as CStr writes it: no time part at midnight
  // For example 1899-12-29 18:00 is -1.75: the integer part counts one day back, and the fraction
  // 0.75 is 18 hours forward from that day's midnight.
  double ole;        // days from 1899-12-30 backwards, the time forwards
};

const std::vector<DateCase>& Dates() {
  // Built once on first call and shared by all tests. 10:30 on 0100-01-01 adds 10.5/24 = 0.4375 to
  // -657434.
  static const std::vector<DateCase> cases = {
      {"1899-12-31", 1.0},
      {"1899-12-30", 0.0},
      {"1899-12-30 12:00:00", 0.5},
      {"1899-12-29", -1.0},
      {"1899-12-29 18:00:00", -1.75},
      {"1899-12-28 12:00:00", -2.5},
      {"1899-01-01", -363.0},
      {"1800-01-01", -36522.0},
      {"1800-01-01 06:00:00", -36522.25},
      {"1600-02-29 12:00:00", -109512.5},
      {"0100-01-01", -657434.0},
      {"0100-01-01 10:30:00", -657434.4375},
  };
  return cases;
}

const jet::FieldShape kWhen{"When", ColumnType::kDateTime};

TEST(DateBeforeEpoch, TextBecomesTheOleDate) {
  for (const DateCase& c : Dates()) {
    // Every case is checked, not only the first failure, with the text naming the case.
    EXPECT_EQ(jet::ConvertForField(mdb::Text{c.text}, kWhen), jet::Value{mdb::Date{c.ole}})
        << c.text;
  }
  // Minutes without seconds read the same.
  EXPECT_EQ(jet::ConvertForField(mdb::Text{"1899-12-29 18:00"}, kWhen),
            jet::Value{mdb::Date{-1.75}});
}

TEST(DateBeforeEpoch, OleDateBecomesTheText) {
  for (const DateCase& c : Dates()) {
    EXPECT_EQ(jet::ValueToText(mdb::Date{c.ole}), c.text) << c.ole;
  }
}

class DateBeforeEpochRecordset : public ::testing::TestWithParam<mdb::JetVersion> {};

INSTANTIATE_TEST_SUITE_P(Versions, DateBeforeEpochRecordset,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           // Gives the readable names Jet3 and Jet4 for both database versions.
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

TEST_P(DateBeforeEpochRecordset, WrittenAsTextReadBackAsTheSameDate) {
  jettest::SmallDb db(GetParam());
  db.AddTable({"Dates", {jettest::Column("When", ColumnType::kDateTime)}, {}});
  jet::Engine engine{db.env};
  {
    jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
    jet::Recordset rs = database.OpenRecordset("Dates");
    for (const DateCase& c : Dates()) {
      rs.AddNew();
      rs.Fields("When").SetValue(mdb::Text{c.text});
      rs.Update();
    }
    rs.Close();
    database.Close();
  }
  const std::vector<mdb::Row> stored = db.Stored("Dates");
  ASSERT_EQ(stored.size(), Dates().size());
  // Rows are expected in insertion order, so row i pairs with case i.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].at(0), jet::Value{mdb::Date{Dates()[i].ole}}) << Dates()[i].text;
  }

  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset rs = database.OpenRecordset("Dates");
  std::vector<std::string> texts;
  // Reads back through a new database and turns each date into text again, which must reproduce
  // the case texts in order.
  for (rs.MoveFirst(); !rs.EndOfFile(); rs.MoveNext()) {
    texts.push_back(jet::ValueToText(rs.Fields("When").GetValue()));
  }
  std::vector<std::string> expected;
  for (const DateCase& c : Dates()) expected.push_back(c.text);
  EXPECT_EQ(texts, expected);
}

}  // namespace
