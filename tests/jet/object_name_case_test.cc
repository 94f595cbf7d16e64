// Table and field names match regardless of letter case, beyond ASCII too:
// looked up in the other case through the engine and through the DAO layer,
// and refused as duplicates when created in the other case.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "jet/engine.h"
#include "platform/error.h"
#include "support/small_db.h"

namespace {

using jettest::Text;
using mdb::ColumnType;

// One table name and one field name as they are created, with the same letters in another case;
// every lookup in CheckNameCase uses the other_ forms and expects the names as created back.
struct NameCase {
  const char* what;
  std::string table;        // as created
  std::string field;        // as created
  std::string other_table;  // the same letters in another case
  std::string other_field;
  // MatchesTheOtherCase skips a case on a Jet 3 file when this is false.
  bool windows1252;  // Jet 3 can store these names
};

// Only the first two cases have windows1252 set, so a Jet 3 run checks two cases and a Jet 4 run
// checks all five.
const NameCase kCases[] = {
    {"LatinGrave", "\u00C0nderung", "\u00E0rt", "\u00E0NDERUNG", "\u00C0RT", true},
    {"Umlauts", "\u00D6l\u00FC", "M\u00E4\u00DF", "\u00F6L\u00DC", "m\u00C4\u00DF", true},
    {"LatinExtended", "\u0141\u00F3d\u017A", "\u0160um", "\u0142\u00D3D\u0179", "\u0161UM", false},
    {"Greek", "\u03A3\u03C4\u03BF\u03AC", "\u03C3\u03B9\u03B3\u03BC\u03B1",
     "\u03C3\u03A4\u039F\u03AC", "\u03A3\u0399\u0393\u039C\u0391", false},
    {"Cyrillic", "\u0416\u0443\u043A", "\u0436\u0451\u0440\u0434", "\u0436\u0423\u041A",
     "\u0416\u0401\u0420\u0414", false},
};

// Passes only when step throws platform::Failure with this number; a normal return adds a failure,
// and a different number reports the failure's description; exceptions of any other type are not
// caught.
void ExpectFailure(std::int32_t number, const std::function<void()>& step) {
  try {
    step();
    ADD_FAILURE() << "no failure, expected " << number;
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), number) << failure.description();
  }
}

void CheckNameCase(mdb::JetVersion version, const NameCase& c) {
  SCOPED_TRACE(c.what);
  jettest::SmallDb db(version);
  // The one row holds "x", which the SELECT at the end reads back through the other-case names.
  db.AddTable({c.table, {jettest::Column(c.field, ColumnType::kText, 10)}, {}}, {{Text("x")}});

  {  // the engine
    mdb::Database file =
        mdb::Database::Open(db.env, jettest::SmallDb::kPath, mdb::Access::kReadWrite);
    // Find is given the other case but must report the stored name, so the case the name was
    // created in is kept.
    EXPECT_EQ(file.Find(c.other_table).name, c.table);
    mdb::Table table = file.OpenTable(c.other_table);
    // The field is the table's only column, so the lookup must give index 0.
    EXPECT_EQ(table.definition().FindColumn(c.other_field), std::optional<std::size_t>(0));
    ExpectFailure(platform::err::kTableExists, [&] {
      file.CreateTable({c.other_table, {jettest::Column("x", ColumnType::kLong)}, {}});
    });
    // Two columns that differ only in letter case count as the same name, so the second one is
    // refused.
    ExpectFailure(platform::err::kFieldDefinedTwice, [&] {
      file.CreateTable({"Twice",
                        {jettest::Column(c.field, ColumnType::kLong),
                         jettest::Column(c.other_field, ColumnType::kLong)},
                        {}});
    });
  }

  // The same lookups again, this time through the DAO-style engine on a new connection to the same
  // file.
  jet::Engine engine{db.env};
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::TableDef& def = database.tabledefs().Item(c.other_table);
  EXPECT_EQ(def.Name(), c.table);
  EXPECT_EQ(def.fields().Item(c.other_field).Name(), c.field);
  jet::Recordset rs =
      database.OpenRecordset("SELECT [" + c.other_field + "] FROM [" + c.other_table + "]");
  EXPECT_EQ(rs.Fields(c.other_field).GetValue(), Text("x"));
  // Field lookup by either case gives the name in its stored case.
  EXPECT_EQ(rs.Fields(c.field).Name(), c.field);
}

class ObjectNameCase : public ::testing::TestWithParam<mdb::JetVersion> {};

TEST_P(ObjectNameCase, MatchesTheOtherCase) {
  for (const NameCase& c : kCases) {
    if (GetParam() == mdb::JetVersion::kJet3 && !c.windows1252) continue;
    CheckNameCase(GetParam(), c);
  }
}

// Lookups ignore letter case but not accents: the unaccented "art" is not found, while the
// accented form in upper case is.
TEST_P(ObjectNameCase, KeepsAccentsApart) {
  jettest::SmallDb db(GetParam());
  db.AddTable({"\u00C0rt", {jettest::Column("\u00E9t\u00E9", ColumnType::kLong)}, {}});
  jet::Engine engine{db.env};
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  ExpectFailure(platform::err::kItemNotFound, [&] { database.tabledefs().Item("art"); });
  jet::TableDef& def = database.tabledefs().Item("\u00E0RT");
  ExpectFailure(platform::err::kItemNotFound, [&] { def.fields().Item("ETE"); });
  EXPECT_EQ(def.fields().Item("\u00C9T\u00C9").Name(), "\u00E9t\u00E9");
}

// The name generator gives each run a readable suffix instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Versions, ObjectNameCase,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

}  // namespace
