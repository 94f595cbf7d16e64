// Rows written by Table::Insert read back unchanged: every column type with
// its edge values, on Jet 3 and Jet 4 copies of the Access samples, through
// the engine (same connection and a fresh one), the consistency check and
// mdbtools; the row Insert and Update tell they stored is the one read back.
// Then the row is deleted again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

#include "mdb/pages/data_page.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "mdb/table/record.h"
#include "mdb/table/table_scan.h"

namespace {

using mdb::Value;

// Fills n bytes with (i * 131 + seed) % 251, so each position and seed give a repeatable pattern:
// with seed 20, byte 0 is 20 and byte 1 is 151. The OLE cases pass the size as seed, so payloads
// of different sizes differ from their first byte on.
std::vector<std::byte> Bytes(std::size_t n, unsigned seed) {
  std::vector<std::byte> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::byte>((i * 131 + seed) % 251);
  return out;
}

// Repeats the alphabet from 'a', so 28 letters end in "ab"; gives text of an exact length in
// single-byte characters.
std::string Letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// A fixed non-zero GUID whose byte i is 0x10 + 7 * i (0x10 first, 0x79 last), so the Guid case and
// FillKeys write the same recognisable value.
mdb::Guid SomeGuid() {
  mdb::Guid g;
  for (std::size_t i = 0; i < 16; ++i) g.bytes[i] = static_cast<std::uint8_t>(0x10 + i * 7);
  return g;
}

// Precision 18 and scale 0 with high and low in the last two of the four magnitude words and the
// first two zero, so a whole number up to 64 bits needs only these two arguments.
mdb::Decimal SomeDecimal(bool negative, std::uint32_t high, std::uint32_t low) {
  mdb::Decimal d;
  d.negative = negative;
  d.magnitude = {0, 0, high, low};
  d.precision = 18;
  d.scale = 0;
  return d;
}

// One parameter of the round-trip test: the sample copy, table and column that get value, and what
// the column must read back, which differs from value where the engine converts on assignment.
struct Case {
  std::string name;
  std::string sample;
  std::string table;
  std::string column;
  Value value;
  Value expected;  // what reads back
};

// gtest calls this to print a parameter, so a failing case shows its name instead of its Values.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// For cases where the written value is also what reads back; expected is copied from value before
// value is moved into the result.
Case Same(std::string name, std::string sample, std::string table, std::string column,
          Value value) {
  Value expected = value;
  return {std::move(name),   std::move(sample), std::move(table),
          std::move(column), std::move(value),  std::move(expected)};
}

// The first loop adds every entry once per sample and prefixes its name with Jet4 or Jet3, which
// keeps names unique as the name generator of INSTANTIATE_TEST_SUITE_P requires; cases for one
// format, other sample files or the Decimal column follow.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (std::string sample : {"testV2000.mdb", "testV1997.mdb"}) {
    const std::string v = sample == "testV2000.mdb" ? "Jet4" : "Jet3";
    auto add = [&](std::string name, std::string table, std::string column, Value value) {
      cases.push_back(Same(v + name, sample, table, column, std::move(value)));
    };
    auto convert = [&](std::string name, std::string table, std::string column, Value value,
                       Value expected) {
      cases.push_back({v + name, sample, table, column, std::move(value), std::move(expected)});
    };
    add("TextOneChar", "Table1", "A", mdb::Text{"x"});
    add("TextLatin", "Table1", "A", mdb::Text{"Grüße aus Köln"});
    add("TextFull50", "Table1", "A", mdb::Text{Letters(50)});
    add("TextFull100", "Table1", "B", mdb::Text{Letters(100)});
    add("TextQuotesAndCommas", "Table1", "B", mdb::Text{"a \"quoted\", text"});
    add("TextEuroSign", "Table1", "A", mdb::Text{"5 €"});
    // Byte, Integer and Long take both ends of their range, where a wrong width or sign would
    // show.
    add("ByteMin", "Table1", "C", std::uint8_t{0});
    add("ByteMax", "Table1", "C", std::uint8_t{255});
    add("IntegerMin", "Table1", "D", std::int16_t{-32768});
    add("IntegerMax", "Table1", "D", std::int16_t{32767});
    add("LongMin", "Table1", "E", std::numeric_limits<std::int32_t>::min());
    add("LongMax", "Table1", "E", std::numeric_limits<std::int32_t>::max());
    // 4.9e-324 is the smallest positive subnormal double and -1.5e300 is near the negative end, so
    // every bit of the stored double must survive.
    add("DoubleTiny", "Table1", "F", 4.9e-324);
    add("DoubleHuge", "Table1", "F", -1.5e300);
    add("Date", "Table1", "G", mdb::Date{36526.75});
    add("CurrencyMax", "Table1", "H", mdb::Currency{std::numeric_limits<std::int64_t>::max()});
    add("CurrencyNegative", "Table1", "H", mdb::Currency{-123456789});
    add("YesNoTrue", "Table1", "I", true);
    add("YesNoFalse", "Table1", "I", false);
    add("Guid", "Table4", "data", SomeGuid());
    // What DAO converts on assignment.
    convert("LongIntoDouble", "Table1", "F", std::int32_t{7}, 7.0);
    // Half values go to the even neighbour: 2.5 stores as 2 and 3.5 as 4, so rounding half up or
    // half down would each fail one of the two.
    convert("DoubleHalfToEvenDown", "Table1", "D", 2.5, std::int16_t{2});
    convert("DoubleHalfToEvenUp", "Table1", "D", 3.5, std::int16_t{4});
    // " 42 " is trimmed and parsed to 42; -17 into a text column reads back as its decimal text.
    convert("TextIntoLong", "Table1", "E", mdb::Text{" 42 "}, std::int32_t{42});
    convert("LongIntoText", "Table1", "A", std::int32_t{-17}, mdb::Text{"-17"});
    // Currency holds units of 1/10000: 1.23456 times 10000 is 12345.6, which rounds to 12346.
    convert("DoubleIntoCurrency", "Table1", "H", 1.23456, mdb::Currency{12346});
    convert("NullIntoYesNo", "Table1", "I", mdb::Null{}, false);
  }
  cases.push_back(Same("Jet4TextGreekIndexed", "testV2000.mdb", "Table1", "A", mdb::Text{"Ωμέγα"}));
  cases.push_back(Same("Jet4TextNonLatin", "test2V2000.mdb", "MSP_PROJECTS", "PROJ_VERSION",
                       mdb::Text{"Ωμέγα – 東京"}));
  // Jet 3 text is read back with '?' in place of Ω, while x stays.
  cases.push_back({"Jet3TextNonLatinBecomesQuestionMarks", "testV1997.mdb", "Table1", "A",
                   mdb::Text{"Ωx"}, mdb::Text{"?x"}});
  // A table with deleted columns: the row keeps their null bits and offsets.
  cases.push_back(Same("Jet4AfterDeletedColumns", "delColTestV2000.mdb", "Table1", "data2",
                       mdb::Text{"after"}));
  cases.push_back(
      Same("Jet4OverflowTable", "overflowTestV2000.mdb", "Table1", "data10", mdb::Text{"tenth"}));
  // Columns whose stored properties allow a zero-length text.
  cases.push_back(Same("Jet4TextEmpty", "testV2000.mdb", "Table2", "column2", mdb::Text{""}));
  cases.push_back(Same("Jet3TextEmpty", "testV1997.mdb", "Table2", "column2", mdb::Text{""}));
  cases.push_back(
      Same("Jet4MemoEmpty", "fixedNumericTestV2000.mdb", "test", "col1", mdb::Memo{""}));
  cases.push_back(Same("Jet3Single", "testIndexCodesV1997.mdb", "Table5", "data", 1.5f));
  for (std::string sample : {"test2V2000.mdb", "test2V1997.mdb"}) {
    const std::string v = sample == "test2V2000.mdb" ? "Jet4" : "Jet3";
    // Page size per format; the OLE and Memo sizes below derive from it so they cross the same
    // boundaries on both formats.
    const std::size_t page = sample == "test2V2000.mdb" ? 4096 : 2048;
    auto ole = [&](std::string name, std::size_t size) {
      cases.push_back(Same(v + name, sample, "MSP_PROJECTS", "RESERVED_BINARY_DATA",
                           mdb::Ole{Bytes(size, static_cast<unsigned>(size))}));
    };
    // Sizes around each boundary: on Jet 4, 64 and 65 bytes sit each side of the inline limit,
    // 3996 fits one page, 4080 fills it and 12088 needs three pages; on Jet 3 the same steps are
    // 32, 33, 1948, 2036 and 5944.
    ole("OleEmpty", 0);
    ole("OleInline", 20);
    ole("OleAtInlineLimit", v == "Jet4" ? 64 : 32);
    ole("OlePastInlineLimit", v == "Jet4" ? 65 : 33);
    ole("OleOnePage", page - 100);
    ole("OleFullPage", page - (v == "Jet4" ? 16 : 12));
    ole("OleThreePages", page * 3 - 200);
    cases.push_back(
        Same(v + "MemoShort", sample, "MSP_PROJECTS", "PROJ_PROP_AUTHOR", mdb::Memo{"Ada"}));
    // As many letters as three whole pages have bytes: 12288 on Jet 4, 6144 on Jet 3.
    cases.push_back(Same(v + "MemoThreePages", sample, "MSP_PROJECTS", "PROJ_PROP_AUTHOR",
                         mdb::Memo{Letters(page * 3)}));
  }
  cases.push_back(Same("Jet4MemoNonLatinThreePages", "test2V2000.mdb", "MSP_PROJECTS",
                       "PROJ_PROP_AUTHOR", mdb::Memo{[] {
                         std::string s;
                         for (int i = 0; i < 2500; ++i) s += "Ωé";
                         return s;
                       }()}));
  cases.push_back(Same("DecimalLarge", "fixedNumericTestV2000.mdb", "test", "col2",
                       SomeDecimal(false, 0x0DE0B6B3u, 0xA763FFFFu)));  // 999999999999999999
  cases.push_back(Same("DecimalNegative", "fixedNumericTestV2000.mdb", "test", "col2",
                       SomeDecimal(true, 0, 12345)));
  // -7 into a Decimal column reads back as a negative Decimal of magnitude 7, precision 18 and
  // scale 0.
  cases.push_back({"DecimalFromLong", "fixedNumericTestV2000.mdb", "test", "col3", std::int32_t{-7},
                   SomeDecimal(true, 0, 7)});
  return cases;
}

// Values for the key columns of a table that refuse Null, unless the case
// sets that column itself.
void FillKeys(mdb::Table& table, mdb::Row& row, std::size_t tested) {
  // Only a text column with one of these names is filled, and never the tested column, whose value
  // the case sets; a table with none of these names is left as it is.
  for (const std::string key : {"A", "name", "column1"}) {
    auto c = table.definition().FindColumn(key);
    if (c && *c != tested && table.definition().columns[*c].type == mdb::ColumnType::kText)
      row[*c] = mdb::Text{"key row"};
  }
  // A Guid column named data gets the fixed GUID, unless it is the tested column.
  if (auto c = table.definition().FindColumn("data");
      c && *c != tested && table.definition().columns[*c].type == mdb::ColumnType::kGuid)
    row[*c] = SomeGuid();
}

class RowRoundTrip : public ::testing::TestWithParam<Case> {};

// Inserts one row, checks it on the same and on a new connection, in the consistency check and in
// mdb-export, stores it again with Update and deletes it, expecting the table as it was before.
TEST_P(RowRoundTrip, ReadsBackWhatWasWrittenThenDeletes) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Case& c = GetParam();
  mdbtest::WritableCopy copy(c.sample);
  mdb::Database db = copy.Open();
  // Findings already in the sample are the baseline; only new ones fail the test.
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable(c.table);
  // The rows before the insert: compared with the table after the delete and extended to build
  // mdb-export's expected rows.
  const std::vector<mdb::Row> before = table.ReadAll();
  const std::size_t column = mdbtest::ColumnOf(table, c.column);
  mdb::Row row = mdbtest::NullRow(table);
  FillKeys(table, row, column);
  // Copied before the tested value is set, so expected starts with the key values and Nulls only.
  mdb::Row expected = row;
  row[column] = c.value;

  mdb::Row stored;
  // Insert also fills stored with the row as it kept it, checked separately from the row read
  // back.
  const mdb::RowPointer at = table.Insert(row, &stored);

  // A Null Yes/No column reads back as No; the tested column is overwritten next, so a Yes/No case
  // still expects its own value.
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (table.definition().columns[i].type == mdb::ColumnType::kBoolean) expected[i] = false;
  expected[column] = c.expected;
  // Autonumber columns take their number.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // An autonumber column's number is not known in advance, so it is taken from the row read
    // back.
    if (table.definition().columns[i].autonumber()) expected[i] = table.ReadRow(at)->at(i);
  }
  ASSERT_EQ(table.ReadRow(at), expected);
  EXPECT_EQ(stored, expected);  // what Insert tells without reading back
  {
    // A read-only second connection sees what reached the file: the row, a row count grown by one
    // and no new findings; it goes out of scope before the Update.
    mdb::Database fresh = copy.Open(mdb::Access::kRead);
    mdb::Table again = fresh.OpenTable(c.table);
    EXPECT_EQ(again.ReadRow(at), expected);
    EXPECT_EQ(again.definition().row_count, before.size() + 1);
    EXPECT_EQ(mdbtest::NewFindings(fresh, findings), "");
  }
  std::vector<mdb::Row> after = before;
  after.push_back(expected);
  // mdb-export must list the earlier rows plus the new one; a returned explanation fails the
  // expectation and shows its text.
  if (auto why = mdbtest::CompareWithMdbExport(copy.Bytes(), c.table, after, table.definition())) {
    EXPECT_EQ(*why, "");
  }
  // Storing the same values again tells the same row.
  mdb::Row updated;
  // Passing the original row, not expected, so Update must reach the same stored form a second
  // time.
  table.Update(at, row, &updated);
  EXPECT_EQ(updated, expected);
  EXPECT_EQ(table.ReadRow(at), expected);

  table.Delete(at);
  EXPECT_EQ(table.ReadRow(at), std::nullopt);
  mdb::Database fresh = copy.Open(mdb::Access::kRead);
  // On a new connection the table equals the rows read before the insert.
  EXPECT_EQ(fresh.OpenTable(c.table).ReadAll(), before);
  EXPECT_EQ(mdbtest::NewFindings(fresh, findings), "");
}

// The name generator uses Case::name as each test's name.
INSTANTIATE_TEST_SUITE_P(ColumnTypes, RowRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Null in every column of the type-rich tables: Yes/No reads as No, the rest
// as Null.
TEST(RowRoundTrip, NullInEveryColumn) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (std::string sample : {"testV2000.mdb", "testV1997.mdb", "test2V2000.mdb", "test2V1997.mdb",
                             "fixedNumericTestV2000.mdb"}) {
    SCOPED_TRACE(sample);
    mdbtest::WritableCopy copy(sample);
    mdb::Database db = copy.Open();
    const std::set<std::string> findings = mdbtest::FindingLines(db);
    // One all-Null row goes into every table of each sample and stays there; findings are checked
    // once per sample after all tables.
    for (const mdb::CatalogEntry* entry : db.Tables()) {
      mdb::Table table = db.OpenTable(entry->name);
      const auto& logical = table.definition().logical_indexes;
      // A primary key refuses Null (checked with the refusals).
      if (table.definition().columns.empty() ||
          std::any_of(logical.begin(), logical.end(),
                      [](const auto& l) { return l.kind == mdb::IndexKind::kPrimaryKey; }))
        continue;
      SCOPED_TRACE(entry->name);
      // Tables with no columns are skipped as well as those with a primary key.
      mdb::RowPointer at = table.Insert(mdbtest::NullRow(table));
      std::optional<mdb::Row> back = table.ReadRow(at);
      ASSERT_TRUE(back.has_value());
      for (std::size_t i = 0; i < back->size(); ++i) {
        const auto& column = table.definition().columns[i];
        // Yes/No reads as No; autonumber columns are not checked, since they get a number instead
        // of Null.
        if (column.type == mdb::ColumnType::kBoolean) {
          EXPECT_EQ((*back)[i], Value{false}) << column.name;
        } else if (!column.autonumber()) {
          EXPECT_EQ((*back)[i], Value{mdb::Null{}}) << column.name;
        }
      }
    }
    EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
  }
}

// The bytes of one column of a stored row.
std::vector<std::byte> StoredField(mdb::Database& db, mdb::Table& table, mdb::RowPointer at,
                                   std::size_t column) {
  // keep is handed to ResolveRow and stays in scope while SplitRecord reads the row; the field's
  // bytes are copied into the returned vector.
  mdb::PageRef keep;
  auto row = mdb::ResolveRow(db.pager(), at, table.definition().page, keep);
  auto fields = mdb::SplitRecord(table.definition(), db.format(), *row);
  return {fields[column].bytes.begin(), fields[column].bytes.end()};
}

// Jet 4 stores text of a column flagged for compression as FF FE and one
// byte per character when every character allows it, else as UTF-16.
TEST(RowRoundTrip, Jet4TextIsCompressedWhenTheColumnAsksAndItSavesSpace) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("testV2000.mdb");
  mdb::Database db = copy.Open();
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable("Table1");
  const std::size_t a = mdbtest::ColumnOf(table, "A");
  // The expectations below hold only for a column flagged for compression.
  ASSERT_TRUE(table.definition().columns[a].compressed_unicode());
  struct Expect {
    std::string text;
    std::size_t stored;
    bool compressed;
  };
  // "hello" takes the two marker bytes plus 5, 7 in all; "ab" compressed would take 2 + 2 = 4, no
  // less than 4 in UTF-16, so it stays UTF-16; "Köln" takes 2 + 4 = 6; "5 €" has a character
  // outside one byte and takes 3 * 2 = 6.
  for (const Expect& e : {Expect{"hello", 7, true}, Expect{"ab", 4, false}, Expect{"Köln", 6, true},
                          Expect{"5 €", 6, false}}) {
    SCOPED_TRACE(e.text);
    mdb::Row row = mdbtest::NullRow(table);
    row[a] = mdb::Text{e.text};
    row[mdbtest::ColumnOf(table, "B")] = mdb::Text{"b"};
    mdb::RowPointer at = table.Insert(row);
    std::vector<std::byte> stored = StoredField(db, table, at, a);
    EXPECT_EQ(stored.size(), e.stored);
    // The size test guards the two byte reads, so text shorter than two bytes counts as
    // uncompressed.
    EXPECT_EQ(stored.size() >= 2 && stored[0] == std::byte{0xFF} && stored[1] == std::byte{0xFE},
              e.compressed);
  }
  EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
}

}  // namespace

namespace {

// Null in an autonumber column takes the number after the stored counter
// (Access keeps the last number given: 52 for ids 1..52); a greater number
// given moves the counter to it. The counter is in the file afterwards.
TEST(RowAutonumber, NullTakesTheNumberAfterTheCounter) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Sample {
    std::string file, table;
    std::int32_t first;
  };
  // Table11's stored counter makes 53 the first new number; the Table3 samples start at 1.
  for (const Sample& s :
       {Sample{"testIndexCodesV1997.mdb", "Table11", 53}, Sample{"testV2000.mdb", "Table3", 1},
        Sample{"testV1997.mdb", "Table3", 1}}) {
    SCOPED_TRACE(s.file);
    mdbtest::WritableCopy copy(s.file);
    mdb::Database db = copy.Open();
    mdb::Table table = db.OpenTable(s.table);
    ASSERT_TRUE(table.definition().columns[0].autonumber());
    // Inserts a row whose first column is id and returns the number read back.
    auto insert = [&](mdb::Value id) {
      mdb::Row row = mdbtest::NullRow(table);
      row[0] = std::move(id);
      return table.ReadRow(table.Insert(row))->at(0);
    };
    EXPECT_EQ(insert(mdb::Null{}), mdb::Value{s.first});
    EXPECT_EQ(insert(mdb::Null{}), mdb::Value{s.first + 1});
    // With first = 1: Null gives 1 and then 2, an explicit 11 moves the counter to 11, Null then
    // gives 12, and an explicit 6 is stored but leaves the counter at 12.
    EXPECT_EQ(insert(std::int32_t{s.first + 10}), mdb::Value{s.first + 10});
    EXPECT_EQ(insert(mdb::Null{}), mdb::Value{s.first + 11});
    EXPECT_EQ(insert(std::int32_t{s.first + 5}), mdb::Value{s.first + 5});  // below: no change
    mdb::Database fresh = copy.Open(mdb::Access::kRead);
    // The file keeps the last number handed out, first + 11, not the explicit first + 5 inserted
    // after it.
    EXPECT_EQ(fresh.OpenTable(s.table).definition().next_autonumber,
              static_cast<std::uint32_t>(s.first + 11));
    // An update keeps the row's number when given Null.
    mdb::RowPointer at = table.Insert(mdbtest::NullRow(table));
    const mdb::Value number = table.ReadRow(at)->at(0);
    // The update passes Null in the autonumber column.
    table.Update(at, mdbtest::NullRow(table));
    EXPECT_EQ(table.ReadRow(at)->at(0), number);
  }
}

// Rows with many variable columns: in Jet 3 the one-byte offsets need the
// jump table once a row passes 256 bytes (with an unused last entry when
// the row's size, not its data, crosses the boundary). Every fill width
// moves the boundaries to other columns.
TEST(RowRoundTrip, WideRowsOfManyTextColumns) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (std::string sample : {"testV1997.mdb", "testV2000.mdb"}) {
    SCOPED_TRACE(sample);
    mdbtest::WritableCopy copy(sample);
    mdb::Database db = copy.Open();
    const std::set<std::string> findings = mdbtest::FindingLines(db);
    mdb::Table table = db.OpenTable("Table2");
    std::vector<mdb::Row> expected = table.ReadAll();
    const std::size_t columns = table.definition().columns.size();
    // Table2 must have more than 20 columns for rows to get wide enough.
    ASSERT_GT(columns, 20u);
    const std::size_t sample_rows = expected.size();
    // Each width changes every text's length, so the columns where the row crosses a 256-byte step
    // move from width to width; 15 widths in all.
    for (std::size_t width : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 16, 19, 20, 50}) {
      SCOPED_TRACE(width);
      mdb::Row row(columns);
      for (std::size_t c = 0; c < columns; ++c) {
        // Some Nulls among them: empty entries of the offset table.
        if (c > 0 && c % 7 == 3) continue;
        // Length is width minus c % 3, but at least 1: width 10 gives 10, 9 and 8 for columns 0, 1
        // and 2; width 1 or 2 gives 1 where width does not exceed c % 3.
        std::string text(width > c % 3 ? width - c % 3 : 1, static_cast<char>('a' + c % 26));
        // The first letter depends on width, so rows of different widths differ.
        text[0] = static_cast<char>('A' + width % 26);
        // Column 0 names the row, as in "w13".
        if (c == 0) text = "w" + std::to_string(width);
        row[c] = mdb::Text{text};
      }
      // The unset entries of Row(columns) read back as Null, so stored replaces every value IsNull
      // accepts with mdb::Null.
      mdb::Row stored = row;
      for (auto& v : stored)
        if (mdb::IsNull(v)) v = mdb::Null{};
      // A refused row must fail with number 3047; only accepted rows go into expected, which the
      // later ReadAll must match, so a refused row leaves nothing.
      try {
        mdb::RowPointer at = table.Insert(row);
        ASSERT_EQ(table.ReadRow(at), stored);
        expected.push_back(stored);
      } catch (const platform::Failure& failure) {
        // Wider rows than a page takes are refused whole.
        ASSERT_EQ(failure.number(), 3047) << failure.what();
      }
    }
    // Jet 3 refuses the widest row only; Jet 4 takes it (compressed text).
    EXPECT_EQ(expected.size() - sample_rows, sample == "testV1997.mdb" ? 14u : 15u);
    mdb::Database fresh = copy.Open(mdb::Access::kRead);
    EXPECT_EQ(mdbtest::NewFindings(fresh, findings), "");
    std::vector<mdb::Row> read = fresh.OpenTable("Table2").ReadAll();
    EXPECT_EQ(read, expected);
    if (auto why =
            mdbtest::CompareWithMdbExport(copy.Bytes(), "Table2", expected, table.definition())) {
      EXPECT_EQ(*why, "");
    }
  }
}

}  // namespace

namespace {

// A table whose columns are all Required, with a fixed-size text column.
TEST(RowRoundTrip, RequiredColumnsAndFixedSizeText) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("fixedTextTestV2000.mdb");
  mdb::Database db = copy.Open();
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable("users");
  // c_flag_ must be a fixed-size column for this test to cover that case.
  ASSERT_TRUE(table.definition().columns[mdbtest::ColumnOf(table, "c_flag_")].fixed());
  // One value per column of users in column order, none Null, since every column is Required.
  const mdb::Row row{std::int32_t{9},   mdb::Text{"login9"}, mdb::Text{"pwd"}, mdb::Text{"-1"},
                     mdb::Text{"Nine"}, std::int32_t{1},     std::int32_t{2},  std::int32_t{3},
                     mdb::Text{"Y"},    mdb::Date{40123.25}};
  const mdb::RowPointer at = table.Insert(row);
  EXPECT_EQ(table.ReadRow(at), row);
  // Expected rows come from a new read-only connection, sample rows included, and mdb-export must
  // match them.
  std::vector<mdb::Row> expected = copy.Open(mdb::Access::kRead).OpenTable("users").ReadAll();
  EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
  if (auto why =
          mdbtest::CompareWithMdbExport(copy.Bytes(), "users", expected, table.definition())) {
    EXPECT_EQ(*why, "");
  }
}

}  // namespace
