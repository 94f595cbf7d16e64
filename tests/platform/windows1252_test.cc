/*
 * Checks the conversions between Windows-1252 bytes and UTF-8 in both directions, the '?' written
 * for characters that have no byte or for malformed UTF-8, and upper-casing and case-insensitive
 * comparison on both text forms. Each table is a parameterized suite whose rows carry their
 * expected output. A PrintTo overload makes gtest show the input of a failing row. Rows are named
 * through NumberedTestName from their index and input. The upper-case test also cross-checks the
 * byte-wise upper-casing against the UTF-8 one on the same text.
 */
#include "platform/windows1252.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace platform {
namespace {

// Each row must convert one-to-one: bytes to UTF-8 must give exactly utf8, and utf8 back must give
// exactly bytes.
struct CodePageCase {
  std::string bytes;  // Windows-1252
  std::string utf8;
};

// gtest finds this overload by argument-dependent lookup when it prints a failing parameter; only
// the byte side is shown.
void PrintTo(const CodePageCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.bytes);
}

class Windows1252Table : public ::testing::TestWithParam<CodePageCase> {};

// Both directions sit in one test, so a row that converts only one way still fails.
TEST_P(Windows1252Table, ConvertsBothWays) {
  EXPECT_EQ(Windows1252ToUtf8(GetParam().bytes), GetParam().utf8);
  EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().bytes);
}

// The NUL row is built with std::string(1, '\0') because a "\0" literal would give an empty
// string; it checks that an embedded zero byte is converted rather than ending the text.
// "Gr\xF6\xDF" and "e" are split because a hex escape is greedy: "\xDFe" would be read as one
// escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, Windows1252Table,
    ::testing::Values(CodePageCase{"Plant A=1\r\n", "Plant A=1\r\n"},
                      CodePageCase{std::string(1, '\0'), std::string(1, '\0')},
                      CodePageCase{"\x80", "\u20AC"},            // euro sign
                      CodePageCase{"\x8A\x9A", "\u0160\u0161"},  // S/s caron
                      CodePageCase{"\x9F", "\u0178"},            // Y diaeresis
                      CodePageCase{"\x96\x97", "\u2013\u2014"},  // dashes
                      CodePageCase{"\xA0", "\u00A0"},            // no-break space
                      CodePageCase{"Gr\xF6\xDF"
                                   "e",
                                   "Gr\u00F6\u00DFe"},
                      CodePageCase{"\xFF", "\u00FF"},
                      // The undefined bytes stand for the C1 controls of the same value.
                      CodePageCase{"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.bytes); });

// All 256 bytes, 0 through 255, go through in one string, so that mixed input also keeps every
// byte, including 0 and the undefined bytes, identical after the round trip.
TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

// A row for the one-way case: UTF-8 input with no Windows-1252 byte, or malformed UTF-8, and the
// bytes expected from it.
struct UnmappableCase {
  std::string utf8;
  std::string bytes;
};

void PrintTo(const UnmappableCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.utf8);
}

class Utf8Unmappable : public ::testing::TestWithParam<UnmappableCase> {};

// Only UTF-8 to bytes is checked, because '?' converts back to '?' and not to the original
// character.
TEST_P(Utf8Unmappable, BecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().bytes);
}

// A valid character gives one '?' whatever its length, as the 3- and 4-byte rows show. Malformed
// input gives one '?' per bad byte: the overlong pair gives two and the surrogate form gives
// three. A bad continuation costs only the lead byte, so '(' survives. U+0080 has no byte even
// though byte 0x80 exists, because 0x80 maps to the euro sign.
INSTANTIATE_TEST_SUITE_P(Characters, Utf8Unmappable,
                         ::testing::Values(UnmappableCase{"\u0100", "?"},      // A macron
                                           UnmappableCase{"x\u4E2Dy", "x?y"},  // CJK, 3 bytes
                                           UnmappableCase{"\U0001F600", "?"},  // emoji, 4 bytes
                                           UnmappableCase{"\u0080", "?"},  // C1 with a defined byte
                                           UnmappableCase{"\xC3", "?"},    // cut sequence
                                           UnmappableCase{"\xC3(", "?("},  // bad continuation
                                           UnmappableCase{"\xC0\xAF", "??"},       // overlong
                                           UnmappableCase{"\xED\xA0\x80", "???"},  // surrogate
                                           UnmappableCase{"\xFF\xFE", "??"}),
                         [](const auto& info) {
                           return testsupport::NumberedTestName(info.index, info.param.utf8);
                         });

struct UpperCaseCase {
  std::string text;
  std::string upper;
};

void PrintTo(const UpperCaseCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

class UpperCaseTable : public ::testing::TestWithParam<UpperCaseCase> {};

// The last three lines upper-case the Windows-1252 form byte by byte and compare it with the
// upper-cased UTF-8 form of the same bytes. Text beyond 1252 becomes "?" on both sides, as does
// the malformed 0xFF.
TEST_P(UpperCaseTable, FollowsTheWindows1252Letters) {
  EXPECT_EQ(UpperCase(GetParam().text), GetParam().upper);
  EXPECT_TRUE(EqualsIgnoringCase(GetParam().text, GetParam().upper));
  const std::string bytes = Utf8ToWindows1252(GetParam().text);
  std::string upper_bytes;
  for (char c : bytes) upper_bytes += UpperCaseWindows1252(c);
  EXPECT_EQ(Windows1252ToUtf8(upper_bytes), UpperCase(Windows1252ToUtf8(bytes)));
}

// Only letters that have a capital within Windows-1252 change. Sharp s, micro, f with hook and the
// ordinal indicators stay as they are. A stray 0xFF byte in UTF-8 input passes through untouched.
INSTANTIATE_TEST_SUITE_P(
    Letters, UpperCaseTable,
    ::testing::Values(UpperCaseCase{"validMachines", "VALIDMACHINES"},
                      UpperCaseCase{"/logfile=c:\\a_b.log", "/LOGFILE=C:\\A_B.LOG"},
                      UpperCaseCase{"gr\u00F6\u00DFe", "GR\u00D6\u00DFE"},  // sharp s stays
                      UpperCaseCase{"\u00E0\u00E6\u00E7\u00FE", "\u00C0\u00C6\u00C7\u00DE"},
                      UpperCaseCase{"\u00F7", "\u00F7"},  // division sign is no letter
                      UpperCaseCase{"\u0161\u017E\u0153\u00FF", "\u0160\u017D\u0152\u0178"},
                      UpperCaseCase{"\u00B5\u0192\u00AA\u00BA", "\u00B5\u0192\u00AA\u00BA"},
                      UpperCaseCase{"\u0101\u03B1\u0434", "\u0101\u03B1\u0434"},  // beyond 1252
                      UpperCaseCase{"a\xFFz", "A\xFFZ"}),
    [](const auto& info) {
      return testsupport::NumberedTestName(info.index, info.param.text);
    });  // a malformed byte stays

// Equality ignores case only: sharp s is not expanded to SS, and a trailing space still makes the
// texts differ. In the byte form, 0xFF and 0x9A fold onto 0x9F and 0x8A. 0xF7, the division sign,
// is no letter, so it is not folded onto 0xD7.
TEST(UpperCase, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(EqualsIgnoringCase("True", "TRUE"));
  EXPECT_TRUE(EqualsIgnoringCase("\u00E9t\u00E9", "\u00C9T\u00C9"));
  EXPECT_FALSE(EqualsIgnoringCase("stra\u00DFe", "STRASSE"));
  EXPECT_FALSE(EqualsIgnoringCase("TRUE ", "TRUE"));
  EXPECT_TRUE(EqualsIgnoringCaseWindows1252("\xFF\x9A", "\x9F\x8A"));
  EXPECT_FALSE(EqualsIgnoringCaseWindows1252("\xF7", "\xD7"));
}

}  // namespace
}  // namespace platform
