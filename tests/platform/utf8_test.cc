/*
 * Tests the UTF-8 helpers against tables. Decoding must turn each maximal ill-formed subpart into
 * one U+FFFD and report the offset of the first bad byte. Encoding writes one code point as UTF-8
 * and as UTF-16, turning surrogates and values past U+10FFFF into U+FFFD. Each decoding row is
 * checked three ways, so DecodeUtf8, FindInvalidUtf8 and CountCharacters must agree on where each
 * sequence ends.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace platform {
namespace {

constexpr char32_t kBad = kReplacementCharacter;

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u32string code_points;  // as decoded, bad bytes as U+FFFD
  std::size_t first_bad;       // npos for well-formed text
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.what;
}

class Utf8Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, FollowsTheMaximalSubpartRule) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeUtf8(c.bytes), c.code_points);
  EXPECT_EQ(FindInvalidUtf8(c.bytes), c.first_bad);
  // Each bad subpart counts as exactly one character, matching its single U+FFFD.
  EXPECT_EQ(CountCharacters(c.bytes), c.code_points.size());
}

constexpr std::size_t kValid = std::string_view::npos;

// "\xE2\x82z": E2 82 is a valid start cut off by 'z', so both bytes give one U+FFFD. "\xC0\xAF":
// C0 never starts a sequence, so each byte is replaced on its own. "\xED\xA0\x80": after ED only
// 80..9F may follow, so A0 fails and all three bytes are replaced separately.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Decoding,
    ::testing::Values(
        DecodeCase{"empty", "", U"", kValid},
        DecodeCase{"ascii with a zero", std::string("a\0z", 3), std::u32string(U"a\0z", 3), kValid},
        DecodeCase{"two bytes", "\xC3\xA0\xC2\x80", U"\u00E0\u0080", kValid},
        DecodeCase{"three bytes", "\xE2\x82\xAC\xEF\xBF\xBF", U"\u20AC\uFFFF", kValid},
        DecodeCase{"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", U"\U00010000\U0010FFFF",
                   kValid},
        DecodeCase{"edges of the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000", kValid},
        DecodeCase{"lone continuation byte", "a\x80z", {U'a', kBad, U'z'}, 1},
        DecodeCase{"byte that never occurs", "\xFF\xFE", {kBad, kBad}, 0},
        DecodeCase{"cut two-byte sequence", "\xC3", {kBad}, 0},
        DecodeCase{"cut three-byte sequence", "\xE2\x82z", {kBad, U'z'}, 0},
        DecodeCase{"cut four-byte sequence", "x\xF0\x9F\x98", {U'x', kBad}, 1},
        DecodeCase{"bad continuation", "\xC3(", {kBad, U'('}, 0},
        DecodeCase{"overlong two bytes", "\xC0\xAF", {kBad, kBad}, 0},
        DecodeCase{"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}, 0},
        DecodeCase{"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}, 0},
        DecodeCase{"high surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}, 0},
        DecodeCase{"low surrogate", "\xED\xBF\xBF", {kBad, kBad, kBad}, 0},
        DecodeCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}, 0},
        DecodeCase{"five-byte lead", "\xF8\x88\x80\x80\x80", {kBad, kBad, kBad, kBad, kBad}, 0},
        DecodeCase{"good text after bad", "\xE2\x82\xE2\x82\xAC", {kBad, U'\u20AC'}, 0}),
    [](const auto& info) {
      // googletest accepts only letters, digits and underscores in names, so only ASCII letters
      // and digits are kept: "lone continuation byte" becomes "lonecontinuationbyte".
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
          name += ch;
        }
      }
      return name;
    });

TEST(Utf8Decoding, TellsLengthAndValidityOfEachStep) {
  const std::string text = "\xE2\x82z\xE2\x82\xAC";
  // The cut sequence spans bytes 0 and 1, so the next step starts at 'z' at 2, and the three-byte
  // euro starts at 3.
  const Utf8Character cut = DecodeUtf8At(text, 0);
  EXPECT_FALSE(cut.valid);
  EXPECT_EQ(cut.length, 2u);
  EXPECT_EQ(cut.code_point, kBad);
  const Utf8Character euro = DecodeUtf8At(text, 3);
  EXPECT_TRUE(euro.valid);
  EXPECT_EQ(euro.length, 3u);
  EXPECT_EQ(euro.code_point, U'\u20AC');
}

struct EncodeCase {
  char32_t code_point;
  std::string utf8;
  std::u16string utf16;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<std::uint32_t>(c.code_point);
}

class Utf8Encoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8Encoding, WritesUtf8AndUtf16) {
  const EncodeCase& c = GetParam();
  std::string utf8;
  AppendUtf8(utf8, c.code_point);
  EXPECT_EQ(utf8, c.utf8);
  std::u16string utf16;
  AppendUtf16(utf16, c.code_point);
  EXPECT_EQ(utf16, c.utf16);
  // Decoding the freshly written UTF-8 must give the same UTF-16, so both encoders agree. 0x10000
  // and above need a surrogate pair.
  EXPECT_EQ(Utf8ToUtf16(utf8), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(CodePoints, Utf8Encoding,
                         ::testing::Values(EncodeCase{U'A', "A", u"A"},
                                           EncodeCase{0x7F, "\x7F", u"\x7F"},
                                           EncodeCase{0x80, "\xC2\x80", u"\u0080"},
                                           EncodeCase{0x7FF, "\xDF\xBF", u"\u07FF"},
                                           EncodeCase{0x800, "\xE0\xA0\x80", u"\u0800"},
                                           EncodeCase{0xFFFF, "\xEF\xBF\xBF", u"\uFFFF"},
                                           EncodeCase{0x10000, "\xF0\x90\x80\x80", u"\U00010000"},
                                           EncodeCase{0x10FFFF, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                                           // What neither form can hold is written as U+FFFD.
                                           EncodeCase{0xD800, "\xEF\xBF\xBD", u"\uFFFD"},
                                           EncodeCase{0xDFFF, "\xEF\xBF\xBD", u"\uFFFD"},
                                           EncodeCase{0x110000, "\xEF\xBF\xBD", u"\uFFFD"}));

TEST(Utf8ToUtf16, ReplacesEachBadSubpart) {
  // E2 82 cut short by C0 gives one U+FFFD, C0 and AF give one each, and F0 9F 98 80 is the valid
  // U+1F600, two UTF-16 units.
  EXPECT_EQ(Utf8ToUtf16("a\xE2\x82\xC0\xAF\xF0\x9F\x98\x80"), u"a\uFFFD\uFFFD\uFFFD\U0001F600");
}

}  // namespace
}  // namespace platform
