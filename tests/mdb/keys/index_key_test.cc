// Index key encoding on hand-checked examples: flag bytes, numbers, Yes/No,
// GUID and binary segments, the two General text orders, row pointers and
// the sort order of the header.

#include "mdb/keys/index_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mdb/pages/header.h"
#include "platform/error.h"
#include "support/failure_matchers.h"

namespace mdb::index_key {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the one part in a one-element span, so every single-column case goes through the same
// EncodeKey path that composite keys use.
Bytes Key(TextOrder order, KeyPart part) {
  return EncodeKey(order, std::span(&part, 1));
}

// Cases are ascending unless they pass false. The value is moved into the part, so each call
// builds its own KeyPart.
KeyPart Part(ColumnType type, Value value, bool ascending = true) {
  return KeyPart{type, ascending, std::move(value)};
}

// A Text value made as a std::string would be.
template <typename... Args>
Value Txt(Args&&... args) {
  // Forwards to std::string's constructors. Txt() is the empty string, Txt("Aa") comes from a
  // literal, and Txt(300, 'x') is three hundred x characters, which the length test relies on.
  return Text{std::string(std::forward<Args>(args)...)};
}

struct KeyCase {
  const char* name;
  TextOrder order;
  KeyPart part;
  Bytes expected;
};

// GoogleTest uses this to print a failing parameter, so only the case name is shown rather than
// the whole KeyPart and byte vector.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class SingleColumnKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SingleColumnKey, EncodesAsJetDoes) {
  const KeyCase& c = GetParam();
  // Compares the whole byte vector, so a missing or extra trailing byte fails as surely as a wrong
  // one.
  EXPECT_EQ(Key(c.order, c.part), c.expected);
}

constexpr auto kJet3 = TextOrder::kGeneralJet3;
constexpr auto kJet4 = TextOrder::kGeneralJet4;
using T = ColumnType;

// {00112233-4455-6677-8899-AABBCCDDEEFF} as stored: the first three groups
// little-endian.
Guid SampleGuid() {
  // The guid cases expect these bytes back in written order, 00 through 77, then 0x09, then 88
  // through FF, then 0x08.
  Guid g;
  g.bytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  return g;
}

Decimal SampleDecimal(bool negative) {
  Decimal d;
  d.negative = negative;
  // Only element 3 is set. In the expected keys it shows up as a 5 in the last of the sixteen
  // magnitude bytes.
  d.magnitude[3] = 5;
  return d;
}

// In these cases a null is the single byte 0x00 ascending or 0xFF descending. Values start with
// 0x7F ascending and 0x80 descending. Long and Integer are big-endian with the top bit flipped, so
// 1 gives 80 00 00 01 and -1 gives 7F FF FF FF. Descending inverts every byte after the flag, so 1
// gives 7F FF FF FE. Byte has no flip: 200 is 0xC8, and descending it is 0x37. Currency 10000 ends
// 0x27 0x10. Double 1.0 (3F F0…) gains the sign bit as BF F0, while -1.0 is fully inverted to 40
// 0F FF…. Yes is 0x00, No is 0xFF, and a null Yes/No encodes as No.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SingleColumnKey,
    ::testing::Values(
        KeyCase{"null_asc", kJet4, Part(T::kLong, Null{}), {0x00}},
        KeyCase{"null_desc", kJet4, Part(T::kLong, Null{}, false), {0xFF}},
        KeyCase{"long_one", kJet4, Part(T::kLong, std::int32_t{1}), {0x7F, 0x80, 0, 0, 1}},
        KeyCase{"long_minus_one",
                kJet4,
                Part(T::kLong, std::int32_t{-1}),
                {0x7F, 0x7F, 0xFF, 0xFF, 0xFF}},
        KeyCase{"long_one_desc",
                kJet4,
                Part(T::kLong, std::int32_t{1}, false),
                {0x80, 0x7F, 0xFF, 0xFF, 0xFE}},
        KeyCase{"integer_zero", kJet3, Part(T::kInteger, std::int16_t{0}), {0x7F, 0x80, 0x00}},
        KeyCase{"byte", kJet3, Part(T::kByte, std::uint8_t{200}), {0x7F, 0xC8}},
        KeyCase{"byte_desc", kJet3, Part(T::kByte, std::uint8_t{200}, false), {0x80, 0x37}},
        KeyCase{"currency_one",
                kJet4,
                Part(T::kCurrency, Currency{10000}),
                {0x7F, 0x80, 0, 0, 0, 0, 0, 0x27, 0x10}},
        KeyCase{"double_one", kJet4, Part(T::kDouble, 1.0), {0x7F, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"double_minus_one",
                kJet4,
                Part(T::kDouble, -1.0),
                {0x7F, 0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        KeyCase{"double_one_desc",
                kJet4,
                Part(T::kDouble, 1.0, false),
                {0x80, 0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        KeyCase{"single_one", kJet3, Part(T::kSingle, 1.0f), {0x7F, 0xBF, 0x80, 0, 0}},
        KeyCase{
            "date_zero", kJet4, Part(T::kDateTime, Date{0.0}), {0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"yes", kJet4, Part(T::kBoolean, true), {0x7F, 0x00}},
        KeyCase{"no", kJet4, Part(T::kBoolean, false), {0x7F, 0xFF}},
        KeyCase{"yes_desc", kJet4, Part(T::kBoolean, true, false), {0x80, 0xFF}},
        KeyCase{"yes_no_null_is_no", kJet3, Part(T::kBoolean, Null{}), {0x7F, 0xFF}},
        KeyCase{"decimal_plus_five",
                kJet4,
                Part(T::kDecimal, SampleDecimal(false)),
                {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        KeyCase{"decimal_minus_five",
                kJet4,
                Part(T::kDecimal, SampleDecimal(true)),
                {0x7F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF, 0xFF, 0xFA}},
        KeyCase{"decimal_plus_five_desc",
                kJet4,
                Part(T::kDecimal, SampleDecimal(false), false),
                {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF, 0xFF, 0xFA}},
        KeyCase{"decimal_minus_five_desc",
                kJet4,
                Part(T::kDecimal, SampleDecimal(true), false),
                {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// In guid_desc every byte after the flag is inverted except the 0x09 after the eighth byte: the
// final 0x08 becomes 0xF7. Binary 01 02 03 is padded with zeros to eight bytes and followed by 3,
// the count of real bytes.
INSTANTIATE_TEST_SUITE_P(
    Segments, SingleColumnKey,
    ::testing::Values(KeyCase{"guid",
                              kJet4,
                              Part(T::kGuid, SampleGuid()),
                              {0x7F, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x09, 0x88,
                               0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x08}},
                      KeyCase{"guid_desc",
                              kJet4,
                              Part(T::kGuid, SampleGuid(), false),
                              {0x80, 0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x09, 0x77,
                               0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0xF7}},
                      KeyCase{"binary_short",
                              kJet4,
                              Part(T::kBinary, Binary{{std::byte{1}, std::byte{2}, std::byte{3}}}),
                              {0x7F, 1, 2, 3, 0, 0, 0, 0, 0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// In the Jet 4 text cases, "Aa" gives the same byte twice, and trailing blanks add nothing. Plain
// text ends 01 00. Descending inverts every byte after the flag and then appends one more 0x00, so
// 4A 4A 01 00 becomes B5 B5 FE FF 00. For é, the letter byte is followed by 01 and then extra
// bytes. When an unaccented letter follows an accented one, it adds no extra byte: é then e gives
// 51 51 01 0E 00. Hidden characters and a leading apostrophe give a longer tail. A modifier letter
// changes the extra byte of the letter beside it instead of adding its own letter byte. A null
// text is the one byte 0x00.
INSTANTIATE_TEST_SUITE_P(
    Jet4Text, SingleColumnKey,
    ::testing::Values(
        KeyCase{"empty", kJet4, Part(T::kText, Txt()), {0x7F, 0x01, 0x00}},
        KeyCase{
            "case_is_not_kept", kJet4, Part(T::kText, Txt("Aa")), {0x7F, 0x4A, 0x4A, 0x01, 0x00}},
        KeyCase{
            "trailing_blanks_dropped", kJet4, Part(T::kText, Txt("A  ")), {0x7F, 0x4A, 0x01, 0x00}},
        KeyCase{"descending",
                kJet4,
                Part(T::kText, Txt("Aa"), false),
                {0x80, 0xB5, 0xB5, 0xFE, 0xFF, 0x00}},
        KeyCase{"accent",
                kJet4,
                Part(T::kText, Txt("\xC3\xA9")),  // é
                {0x7F, 0x51, 0x01, 0x0E, 0x00}},
        KeyCase{"accent_after_plain",
                kJet4,
                Part(T::kText, Txt("e\xC3\xA9")),
                {0x7F, 0x51, 0x51, 0x01, 0x02, 0x0E, 0x00}},
        KeyCase{"trailing_no_accent_dropped",
                kJet4,
                Part(T::kText, Txt("\xC3\xA9"
                                   "e")),
                {0x7F, 0x51, 0x51, 0x01, 0x0E, 0x00}},
        KeyCase{"hidden_character",
                kJet4,
                Part(T::kText, Txt("A\x01")),
                {0x7F, 0x4A, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0B, 0x06, 0x03, 0x00}},
        KeyCase{"hidden_apostrophe_first",
                kJet4,
                Part(T::kText, Txt("'A")),
                {0x7F, 0x4A, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x80, 0x00}},
        KeyCase{"modifier_changes_no_accent",
                kJet4,
                Part(T::kText, Txt("A\xCA\xB9")),  // A, U+02B9
                {0x7F, 0x4A, 0x01, 0x0E, 0x00}},
        KeyCase{"modifier_alone_first",
                kJet4,
                Part(T::kText, Txt("\xCA\xB9"
                                   "A")),
                {0x7F, 0x4A, 0x01, 0x0C, 0x00}},
        KeyCase{"null_text", kJet4, Part(T::kText, Null{}), {0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Jet 3 text has no 01 separator: empty is 7F 00 and "AB" is 7F 60 61 00. "Eé" ends 02 40 with no
// 00 terminator. Descending inverts those bytes with nothing appended, so it ends 99 99 FD BF. A
// character in the code page takes one byte, while a character outside it is dropped, leaving the
// key of "A" alone.
INSTANTIATE_TEST_SUITE_P(
    Jet3Text, SingleColumnKey,
    ::testing::Values(KeyCase{"empty", kJet3, Part(T::kText, Txt()), {0x7F, 0x00}},
                      KeyCase{"plain", kJet3, Part(T::kText, Txt("AB")), {0x7F, 0x60, 0x61, 0x00}},
                      KeyCase{"accent",
                              kJet3,
                              Part(T::kText, Txt("\xC3\x89")),  // É
                              {0x7F, 0x66, 0x04, 0x00}},
                      KeyCase{"accent_after_significant",
                              kJet3,
                              Part(T::kText, Txt("E\xC3\xA9")),
                              {0x7F, 0x66, 0x66, 0x02, 0x40}},
                      KeyCase{"accent_after_plain_needs_no_placeholder",
                              kJet3,
                              Part(T::kText, Txt("B\xC3\xA9")),
                              {0x7F, 0x61, 0x66, 0x04, 0x00}},
                      KeyCase{"descending_accent",
                              kJet3,
                              Part(T::kText, Txt("E\xC3\xA9"), false),
                              {0x80, 0x99, 0x99, 0xFD, 0xBF}},
                      KeyCase{"code_page_character",
                              kJet3,
                              Part(T::kText, Txt("\xE2\x82\xAC")),  // €
                              {0x7F, 0x10, 0x00}},
                      KeyCase{"character_outside_code_page_ignored",
                              kJet3,
                              Part(T::kText, Txt("A\xE4\xB8\x80")),
                              {0x7F, 0x60, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three hundred characters encode like 255, but 255 and 254 differ, so for both orders the cut
// falls exactly at 255.
TEST(IndexKeyText, OnlyTheFirst255CharactersCount) {
  for (TextOrder order : {kJet3, kJet4}) {
    EXPECT_EQ(Key(order, Part(T::kText, Txt(300, 'x'))), Key(order, Part(T::kText, Txt(255, 'x'))));
    EXPECT_NE(Key(order, Part(T::kText, Txt(255, 'x'))), Key(order, Part(T::kText, Txt(254, 'x'))));
  }
}

TEST(IndexKeyComposite, ColumnsFollowEachOtherWithTheirOwnDirection) {
  const std::vector<KeyPart> parts{Part(T::kText, Txt("A")), Part(T::kLong, std::int32_t{2}, false),
                                   Part(T::kLong, Null{})};
  // The parts are concatenated with no separator. Text "A" gives 7F 60 00. Long 2 descending gives
  // 80 followed by the inverse of 80 00 00 02. The ascending null Long gives 00.
  EXPECT_EQ(EncodeKey(kJet3, parts), (Bytes{0x7F, 0x60, 0x00, 0x80, 0x7F, 0xFF, 0xFF, 0xFD, 0x00}));
}

// Plain byte order of the keys must be the order of the values, reversed
// for descending columns.
template <typename V>
void ExpectOrdered(ColumnType type, const std::vector<V>& ascending_values) {
  // Only adjacent pairs are compared. Because std::vector's operator< is lexicographic and
  // transitive, that orders the whole list. Descending expects the smaller value to give the
  // larger key.
  for (bool ascending : {true, false}) {
    for (std::size_t i = 1; i < ascending_values.size(); ++i) {
      const Bytes lower = Key(kJet4, Part(type, ascending_values[i - 1], ascending));
      const Bytes higher = Key(kJet4, Part(type, ascending_values[i], ascending));
      EXPECT_EQ(ascending, lower < higher) << "values " << i - 1 << " and " << i;
    }
  }
}

TEST(IndexKeyOrder, NumbersSortAsTheirValues) {
  // The extremes check the sign-bit flip at both ends of each range, and 255/256 checks a carry
  // into a higher byte.
  ExpectOrdered<std::int32_t>(T::kLong, {INT32_MIN, -70000, -1, 0, 1, 255, 256, INT32_MAX});
  ExpectOrdered<std::int16_t>(T::kInteger, {INT16_MIN, -1, 0, 1, INT16_MAX});
  ExpectOrdered<Currency>(T::kCurrency, {{INT64_MIN}, {-10000}, {0}, {1}, {INT64_MAX}});
  const double inf = std::numeric_limits<double>::infinity();
  // Covers both infinities and values on either side of zero, where the positive and negative
  // encodings meet.
  ExpectOrdered<double>(T::kDouble,
                        {-inf, -1e300, -2.5, -1.0, -1e-300, 0.0, 1e-300, 0.5, 1e300, inf});
  ExpectOrdered<float>(T::kSingle, {-1e30, -3.5, -0.25, 0.0, 0.25, 3.5, 1e30});
}

TEST(IndexKeyOrder, NullSortsBeforeEveryValueAscendingAndAfterDescending) {
  for (bool ascending : {true, false}) {
    // A null key is 0x00 or 0xFF, while any text starts with 0x7F or 0x80. So the first byte
    // decides against even the empty string.
    const Bytes null_key = Key(kJet4, Part(T::kText, Null{}, ascending));
    const Bytes empty_key = Key(kJet4, Part(T::kText, Txt(), ascending));
    EXPECT_EQ(ascending, null_key < empty_key);
  }
}

TEST(IndexKeyOrder, TextSortsAlphabeticallyNotByCodePoint) {
  // "b" < "C" alphabetically although 'C' < 'b' in ASCII; "a" < "aa".
  for (TextOrder order : {kJet3, kJet4}) {
    const Bytes a = Key(order, Part(T::kText, Txt("a")));
    const Bytes aa = Key(order, Part(T::kText, Txt("aa")));
    const Bytes b = Key(order, Part(T::kText, Txt("b")));
    const Bytes c = Key(order, Part(T::kText, Txt("C")));
    EXPECT_LT(a, aa);
    EXPECT_LT(aa, b);
    EXPECT_LT(b, c);
  }
}

TEST(IndexKeyEntry, LeafAndNodeEntriesAppendRowAndChildPointers) {
  const std::vector<KeyPart> parts{Part(T::kByte, std::uint8_t{1})};
  // Page 0x010203, row 4.
  const RowPointer row{0x010203, 4};
  // The leaf entry is the key 7F 01 followed by a three-byte big-endian page and a one-byte row.
  // The node entry then adds a four-byte big-endian child page.
  EXPECT_EQ(EncodeLeafEntry(kJet4, parts, row), (Bytes{0x7F, 0x01, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(EncodeNodeEntry(kJet4, parts, row, 0x0A0B0C0D),
            (Bytes{0x7F, 0x01, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST(IndexKeyErrors, RefusesValuesItCannotEncode) {
  // Returns a callable rather than calling Key now, so EXPECT_THAT can run it and check which
  // failure it throws. The part is captured by copy.
  const auto encode = [](TextOrder order, KeyPart part) {
    return [order, part] { Key(order, part); };
  };
  // 1 << 15 is 32768, one above INT16_MAX, so an Integer column refuses it with failure 6. A Byte
  // column refuses -1 with failure 6 as well.
  EXPECT_THAT(encode(kJet4, Part(T::kInteger, std::int32_t{1 << 15})),
              testsupport::ThrowsFailure(6));
  EXPECT_THAT(encode(kJet4, Part(T::kByte, std::int16_t{-1})), testsupport::ThrowsFailure(6));
  // A value of the wrong kind, text for a Long, gives failure 13. Decimal under the Jet 3 order
  // gives 13 too.
  EXPECT_THAT(encode(kJet4, Part(T::kLong, Txt("1"))), testsupport::ThrowsFailure(13));
  EXPECT_THAT(encode(kJet3, Part(T::kDecimal, SampleDecimal(false))),
              testsupport::ThrowsFailure(13));
  // 0xC3 alone is a lead byte with no continuation byte, and the text is refused with failure 5.
  EXPECT_THAT(encode(kJet4, Part(T::kText, Txt("\xC3"))), testsupport::ThrowsFailure(5));
  // A character the Jet 4 table does not cover is refused rather than guessed.
  EXPECT_THAT(encode(kJet4, Part(T::kText, Txt("\xE4\xB8\x80"))), testsupport::ThrowsFailure(5));
  EXPECT_THAT(
      [] {
        // 0x1000000 is 2^24, one more than a three-byte page field can hold.
        EncodeLeafEntry(kJet4, {}, RowPointer{0x1000000, 0});
      },
      testsupport::ThrowsFailure(6));
  EXPECT_THAT(
      [] {
        // 0x100 is 256, one more than the one-byte row field can hold.
        EncodeLeafEntry(kJet4, {}, RowPointer{1, 0x100});
      },
      testsupport::ThrowsFailure(6));
}

TEST(IndexKeySortOrder, HeaderFieldSelectsTheTextOrder) {
  // A zero-filled 0x80-byte header stands in for a Jet 4 header. Only the sort-order bytes are
  // set.
  std::vector<std::uint8_t> jet4_header(0x80, 0);
  jet4_header[0x6E] = 0x09;
  jet4_header[0x6F] = 0x04;
  const SortOrder legacy = ReadHeaderSortOrder(KeyFormat::kJet4, jet4_header);
  // Bytes 0x6E and 0x6F are read little-endian: 0x0409 is 1033.
  EXPECT_EQ(legacy.locale, 1033);
  EXPECT_EQ(TextOrderFor(KeyFormat::kJet4, legacy), kJet4);
  jet4_header[0x71] = 1;  // the Access 2010 order
  const SortOrder newer = ReadHeaderSortOrder(KeyFormat::kJet4, jet4_header);
  EXPECT_EQ(newer.version, 1);
  // Version 1 is read back, but TextOrderFor refuses it with failure 5 instead of choosing an
  // order.
  EXPECT_THAT([&] { TextOrderFor(KeyFormat::kJet4, newer); }, testsupport::ThrowsFailure(5));

  std::vector<std::uint8_t> jet3_header(0x40, 0);
  // The Jet 3 locale is at 0x3A and 0x3B in a 0x40-byte header, with the same little-endian
  // reading.
  jet3_header[0x3A] = 0x09;
  jet3_header[0x3B] = 0x04;
  EXPECT_EQ(TextOrderFor(KeyFormat::kJet3, ReadHeaderSortOrder(KeyFormat::kJet3, jet3_header)),
            kJet3);
  EXPECT_THAT(
      [] {
        // With the same version 0, a locale other than 1033 is refused for Jet 3.
        TextOrderFor(KeyFormat::kJet3, SortOrder{1053, 0});
      },
      testsupport::ThrowsFailure(5));
}

}  // namespace
}  // namespace mdb::index_key
