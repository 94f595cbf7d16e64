// Values as Jet compares them, as DAO converts them into fields, and letter
// case as Jet ignores it.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "jet/value_compare.h"
#include "jet/value_convert.h"
#include "mdb/text/letter_case.h"
#include "platform/error.h"
#include "support/failure_matchers.h"
#include "support/test_names.h"

namespace {

using jet::Value;
using mdb::ColumnType;

// Checks the value layer beneath the Jet tables: case folding of text, three-way comparison in
// which Null has no order, sort order with Null first, an equality key that must agree with that
// comparison, conversion of a value into a field of a given shape with DAO error numbers on
// failure, and the text form of values. T wraps a C string as a Text value, and Shape and
// DecimalShape build field shapes. The conversion cases run as a parameterised suite named by
// index and input text.
Value T(const char* s) {
  return mdb::Text{s};
}

TEST(TextFold, LettersOfLatinGreekAndCyrillicIgnoreCase) {
  struct Case {
    const char* a;
    const char* b;
    // Whether the pair must count as equal once case is ignored.
    bool same;
  };
  const Case cases[] = {
      {"PRESET_DEFS", "preset_defs", true},
      {"Var_Name", "VAR_NAME", true},
      {"\xC3\x84pfel \xC3\x96l", "\xC3\xA4PFEL \xC3\xB6L", true},  // Äpfel Öl
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x82\xC3\x93"
       "D\xC5\xB9",
       true},                                          // Łódź
      {"\xCE\xA3\xCE\xA9", "\xCF\x83\xCF\x89", true},  // ΣΩ
      {"\xD0\x9C\xD0\x81", "\xD0\xBC\xD1\x91", true},  // МЁ
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", false},  // no expansion of ß
      {"abc", "abc ", false},
      {"a", "\xC3\xA4", false},
  };
  for (const Case& c : cases) {
    // SameLetters and a comparison of FoldCase results must agree on every pair, so both ways of
    // ignoring case are checked together. A trailing space still counts, as "abc" against "abc "
    // shows.
    EXPECT_EQ(mdb::SameLetters(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(mdb::FoldCase(c.a) == mdb::FoldCase(c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(TextFold, OrderIgnoresCaseAndLength) {
  EXPECT_LT(mdb::CompareFolded("apple", "BANANA"), 0);
  EXPECT_GT(mdb::CompareFolded("Banana", "apple"), 0);
  // With case ignored, "M1" is a prefix of "m10", and the shorter text sorts first.
  EXPECT_LT(mdb::CompareFolded("M1", "m10"), 0);
  EXPECT_EQ(mdb::CompareFolded("", ""), 0);
  // Empty text sorts before any text that is not empty.
  EXPECT_LT(mdb::CompareFolded("", "a"), 0);
}

TEST(CompareValues, NumbersByValueTextWithoutCaseNullNever) {
  struct Case {
    Value a;
    Value b;
    // nullopt where the pair has no order; otherwise the expected sign.
    std::optional<int> sign;
  };
  // Currency counts ten-thousandths: 15000 equals 1.5 and 15001 is above it. True equals -1 and
  // False equals 0, and a space is not trimmed, so "" sorts before " ".
  const std::vector<Case> cases = {
      {std::int32_t{2}, 2.0, 0},
      {std::int16_t{-1}, true, 0},
      {false, std::uint8_t{0}, 0},
      {mdb::Currency{15000}, 1.5, 0},
      {mdb::Currency{15001}, 1.5, 1},
      {1.5f, 1.5, 0},
      {mdb::Date{45000.5}, 45000.5, 0},
      {std::int32_t{-3}, std::int16_t{2}, -1},
      {T("speed"), T("SPEED"), 0},
      {T("speed"), mdb::Memo{"Speed"}, 0},
      {T("a"), T("B"), -1},
      {T(""), T(""), 0},
      {T(""), T(" "), -1},
      {mdb::Null{}, mdb::Null{}, std::nullopt},
      {T(""), mdb::Null{}, std::nullopt},
      {std::int32_t{0}, mdb::Null{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<int> got = jet::CompareValues(c.a, c.b);
    // Null on either side gives no result at all, even against Null or empty text; this is checked
    // before any sign.
    ASSERT_EQ(got.has_value(), c.sign.has_value());
    if (got) {
      // Reduces the result to -1, 0 or 1, so any magnitude with the right sign passes.
      EXPECT_EQ((*got > 0) - (*got < 0), *c.sign);
    }
  }
}

TEST(CompareValues, SortPutsNullFirst) {
  // Unlike CompareValues, SortCompare gives Null a place: before every value, and equal to itself.
  EXPECT_LT(jet::SortCompare(mdb::Null{}, std::int32_t{-100}), 0);
  EXPECT_GT(jet::SortCompare(T(""), mdb::Null{}), 0);
  EXPECT_EQ(jet::SortCompare(mdb::Null{}, mdb::Null{}), 0);
}

// The lookup key must tell values apart exactly as the comparison does.
TEST(EqualityKey, EqualExactlyWhenValuesCompareEqual) {
  // The low magnitude word is the last one, so 25 with scale 1 gives the value.
  mdb::Decimal decimal;
  decimal.magnitude = {0, 0, 0, 25};
  decimal.scale = 1;  // 2.5
  const std::vector<Value> values = {
      std::int32_t{2},
      2.0,
      std::int16_t{2},
      std::uint8_t{2},
      mdb::Currency{20000},
      2.5,
      decimal,
      2.5f,
      true,
      std::int16_t{-1},
      false,
      0.0,
      -0.0,
      mdb::Date{2.0},
      T("M1"),
      T("m1"),
      mdb::Memo{"M1"},
      T("M1 "),
      T(""),
      T("\xC3\x84"),
      T("\xC3\xA4"),
      T("1"),
      T("2"),
      mdb::Binary{{std::byte{1}}},
      mdb::Binary{{std::byte{1}, std::byte{0}}},
  };
  // Every ordered pair is tried, the self pairs included, so each value must also match its own
  // key.
  for (const Value& a : values) {
    for (const Value& b : values) {
      // For classes that cannot be compared, the keys must differ, so a lookup never matches
      // across classes.
      if (!jet::Comparable(jet::ClassOf(a), jet::ClassOf(b))) {
        std::string ka, kb;
        jet::AppendEqualityKey(ka, a);
        jet::AppendEqualityKey(kb, b);
        EXPECT_NE(ka, kb) << jet::ValueToText(a) << " / " << jet::ValueToText(b);
        continue;
      }
      std::string ka, kb;
      jet::AppendEqualityKey(ka, a);
      jet::AppendEqualityKey(kb, b);
      // Otherwise the keys are equal exactly when CompareValues gives 0; for example, "M1" and
      // "m1" must share a key, while "M1 " must not.
      EXPECT_EQ(ka == kb, jet::CompareValues(a, b) == 0)
          << jet::ValueToText(a) << " / " << jet::ValueToText(b);
    }
  }
}

// Two-column keys do not run together: ("ab", "c") is not ("a", "bc").
TEST(EqualityKey, ColumnsStayApart) {
  std::string k1, k2;
  jet::AppendEqualityKey(k1, T("ab"));
  jet::AppendEqualityKey(k1, T("c"));
  jet::AppendEqualityKey(k2, T("a"));
  jet::AppendEqualityKey(k2, T("bc"));
  // Each appended value must mark its own boundary; otherwise both keys would hold the same text
  // run together.
  EXPECT_NE(k1, k2);
}

// The name is always "f", and the size is 0 unless one is given.
jet::FieldShape Shape(ColumnType type, std::int32_t size = 0) {
  jet::FieldShape shape;
  shape.name = "f";
  shape.type = type;
  shape.size = size;
  return shape;
}

struct ConvertCase {
  Value in;
  jet::FieldShape field;
  Value out;  // ignored when error != 0
  // 0 means the conversion must return out; any other value is the DAO number that ConvertForField
  // must throw.
  std::int32_t error = 0;
};

// gtest prints a failing parameter with PrintTo; only the input is shown.
void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << jet::ValueToText(c.in);
}

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, StoresAsDaoDoes) {
  const ConvertCase& c = GetParam();
  if (c.error == 0) {
    EXPECT_EQ(jet::ConvertForField(c.in, c.field), c.out) << jet::ValueToText(c.in);
    return;
  }
  // The call must throw a failure that carries exactly this number.
  EXPECT_THAT([&] { jet::ConvertForField(c.in, c.field); }, testsupport::ThrowsFailure(c.error))
      << jet::ValueToText(c.in);
}

// Only the low magnitude word is set, so the value is low / 10^scale: DecimalOf(123, 5, 2) is
// 1.23.
mdb::Decimal DecimalOf(std::uint32_t low, std::uint8_t precision, std::uint8_t scale,
                       bool negative = false) {
  mdb::Decimal d;
  d.negative = negative;
  d.magnitude = {0, 0, 0, low};
  d.precision = precision;
  d.scale = scale;
  return d;
}

// Precision 5 with scale 2 leaves three digits before the point, so 1000.0 fails with 6 while
// 1.234 rounds to 1.23.
jet::FieldShape DecimalShape() {
  jet::FieldShape shape = Shape(ColumnType::kDecimal);
  shape.precision = 5;
  shape.scale = 2;
  return shape;
}

// Out of range gives 6: Byte takes 0 to 255, and Integer stops below 32768. Text that is not a
// number gives 3421, and that includes empty text and a decimal comma. Text longer than the size
// gives 3163. 2.5 becomes 2 and 3.5 becomes 4, and Currency keeps four places, so 1.23456 becomes
// 12346.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConvertTest,
    ::testing::Values(
        // Whole numbers: any number type, text holding a number, banker's rounding.
        ConvertCase{std::int16_t{7}, Shape(ColumnType::kLong), std::int32_t{7}},
        ConvertCase{T(" 12 "), Shape(ColumnType::kLong), std::int32_t{12}},
        ConvertCase{T("-1.5e1"), Shape(ColumnType::kInteger), std::int16_t{-15}},
        ConvertCase{2.5, Shape(ColumnType::kInteger), std::int16_t{2}},
        ConvertCase{3.5, Shape(ColumnType::kInteger), std::int16_t{4}},
        ConvertCase{true, Shape(ColumnType::kInteger), std::int16_t{-1}},
        ConvertCase{std::int32_t{255}, Shape(ColumnType::kByte), std::uint8_t{255}},
        ConvertCase{std::int32_t{256}, Shape(ColumnType::kByte), {}, 6},
        ConvertCase{std::int32_t{-1}, Shape(ColumnType::kByte), {}, 6},
        ConvertCase{std::int32_t{32768}, Shape(ColumnType::kInteger), {}, 6},
        ConvertCase{3e9, Shape(ColumnType::kLong), {}, 6},
        ConvertCase{T("abc"), Shape(ColumnType::kLong), {}, 3421},
        ConvertCase{T(""), Shape(ColumnType::kLong), {}, 3421},
        ConvertCase{T("1,5"), Shape(ColumnType::kDouble), {}, 3421},
        ConvertCase{mdb::Binary{{std::byte{1}}}, Shape(ColumnType::kLong), {}, 3421},
        // Other number types.
        ConvertCase{T("True"), Shape(ColumnType::kBoolean), true},
        ConvertCase{std::int32_t{0}, Shape(ColumnType::kBoolean), false},
        ConvertCase{std::int32_t{5}, Shape(ColumnType::kBoolean), true},
        ConvertCase{1.23456, Shape(ColumnType::kCurrency), mdb::Currency{12346}},
        ConvertCase{std::int32_t{3}, Shape(ColumnType::kSingle), 3.0f},
        ConvertCase{1e300, Shape(ColumnType::kSingle), {}, 6},
        ConvertCase{std::int32_t{3}, Shape(ColumnType::kDouble), 3.0},
        ConvertCase{T("2024-01-31"), Shape(ColumnType::kDateTime), mdb::Date{45322.0}},
        ConvertCase{T("1899-12-30 12:00"), Shape(ColumnType::kDateTime), mdb::Date{0.5}},
        ConvertCase{mdb::Date{7.25}, Shape(ColumnType::kDateTime), mdb::Date{7.25}},
        ConvertCase{T("2024-13-01"), Shape(ColumnType::kDateTime), {}, 3421},
        ConvertCase{1.234, DecimalShape(), DecimalOf(123, 5, 2)},
        ConvertCase{T("-0.5"), DecimalShape(), DecimalOf(50, 5, 2, true)},
        ConvertCase{1000.0, DecimalShape(), {}, 6},
        // Text: numbers become their text; the size counts characters.
        ConvertCase{std::int32_t{-42}, Shape(ColumnType::kText, 10), T("-42")},
        ConvertCase{1.5, Shape(ColumnType::kText, 10), T("1.5")},
        ConvertCase{true, Shape(ColumnType::kText, 10), T("True")},
        ConvertCase{T("abcde"), Shape(ColumnType::kText, 5), T("abcde")},
        ConvertCase{T("abcdef"), Shape(ColumnType::kText, 5), {}, 3163},
        ConvertCase{T("\xC3\xA4\xC3\xA4\xC3\xA4"), Shape(ColumnType::kText, 3),
                    T("\xC3\xA4\xC3\xA4\xC3\xA4")},
        ConvertCase{T(""), Shape(ColumnType::kText, 5), T("")},
        ConvertCase{T("long text"), Shape(ColumnType::kMemo), mdb::Memo{"long text"}},
        ConvertCase{mdb::Memo{"abc"}, Shape(ColumnType::kText, 3), T("abc")},
        ConvertCase{mdb::Binary{{std::byte{1}}}, Shape(ColumnType::kText, 5), {}, 3421},
        // Binary.
        ConvertCase{mdb::Binary{{std::byte{1}, std::byte{2}}}, Shape(ColumnType::kBinary, 2),
                    mdb::Binary{{std::byte{1}, std::byte{2}}}},
        ConvertCase{
            mdb::Binary{{std::byte{1}, std::byte{2}}}, Shape(ColumnType::kBinary, 1), {}, 3163},
        ConvertCase{T("x"), Shape(ColumnType::kBinary, 5), {}, 3421},
        // Null stays Null in every field.
        ConvertCase{mdb::Null{}, Shape(ColumnType::kLong), mdb::Null{}},
        ConvertCase{mdb::Null{}, Shape(ColumnType::kText, 1), mdb::Null{}}),
    [](const auto& info) {
      // Null's text is empty and may repeat, so the index keeps every name distinct.
      return testsupport::NumberedTestName(info.index, jet::ValueToText(info.param.in));
    });

TEST(ValueToText, AsVisualBasicWritesValues) {
  // Null writes as empty text.
  EXPECT_EQ(jet::ValueToText(mdb::Null{}), "");
  EXPECT_EQ(jet::ValueToText(std::int16_t{-7}), "-7");
  EXPECT_EQ(jet::ValueToText(std::uint8_t{200}), "200");
  EXPECT_EQ(jet::ValueToText(0.1), "0.1");
  // A large double is written with an exponent, as 1E+20.
  EXPECT_EQ(jet::ValueToText(1e20), "1E+20");
  EXPECT_EQ(jet::ValueToText(mdb::Currency{-12345}), "-1.2345");
  // Currency drops trailing zeros here (50000 gives "5"), unlike CurrencyToString, which keeps
  // four places.
  EXPECT_EQ(jet::ValueToText(mdb::Currency{50000}), "5");
  EXPECT_EQ(jet::ValueToText(mdb::Currency{-1}), "-0.0001");
  EXPECT_EQ(jet::ValueToText(mdb::Currency{INT64_MIN}), "-922337203685477.5808");
  EXPECT_EQ(jet::ValueToText(DecimalOf(12345, 5, 2)), "123.45");
  EXPECT_EQ(jet::ValueToText(DecimalOf(5, 5, 2, true)), "-0.05");
  // A negative zero Decimal prints without its sign.
  EXPECT_EQ(jet::ValueToText(DecimalOf(0, 5, 2, true)), "0");
  mdb::Decimal wide;
  wide.magnitude = {0, 1, 0, 0};  // 2^64
  wide.scale = 3;
  // 2^64 with scale 3 puts the point three digits from the end.
  EXPECT_EQ(jet::ValueToText(wide), "18446744073709551.616");
  EXPECT_EQ(jet::ValueToText(false), "False");
  // Day 45322 is 2024-01-31, as in the date conversion case, and .75 of a day is 18:00.
  EXPECT_EQ(jet::ValueToText(mdb::Date{45322.75}), "2024-01-31 18:00:00");
  EXPECT_EQ(jet::ValueToText(mdb::Memo{"m"}), "m");
}

}  // namespace
