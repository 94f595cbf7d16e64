/*
 * Folds UTF-8 text to lower case for case-insensitive comparison. NextCodePoint decodes, LowerCase
 * maps a fixed set of Latin, Greek and Cyrillic ranges, and AppendUtf8 encodes back. FoldCase
 * builds the folded string. CompareFolded compares two strings code point by code point without
 * building one, and SameLetters is its equality form. Both take a per-byte shortcut for ASCII.
 */
#include "jet/text_fold.h"

#include <cstdint>

namespace jet {
namespace {

// Decodes one code point at `pos` and advances it; a malformed byte stands
// for itself.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t lead = byte(pos);
  // The lead byte's high bits give the length: for 0xC3, 0xC3 >> 5 is 0x6, so the sequence is two
  // bytes long.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  // A stray continuation byte, a truncated sequence, or a follow byte not of the form 10xxxxxx
  // yields the lead byte alone, and decoding resumes at the next byte.
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return lead;
  }
  // The mask keeps the lead's payload bits. For length 2 it is 0x1F, so 0xC3 gives 3; with 0xA9
  // next, cp becomes 3 << 6 | 0x29 = 0xE9.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return lead;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  pos += length;
  return cp;
}

// Cases sit 32 apart in ASCII, Latin-1, Greek and the main Cyrillic block, and 80 apart for
// 0x400–0x40F. In Latin Extended-A, 0x100–0x137 and 0x14A–0x177 have even capitals, so OR 1 lowers
// them. In 0x139–0x148 and 0x179–0x17E the capitals are odd, so odd values add one.
char32_t LowerCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1 letters
  if (c >= 0x100 && c <= 0x137) return c | 1;                // Latin Extended-A pairs
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For example, 0xE9 becomes the two bytes 0xC3 0xA9. A stray byte passed through by
    // NextCodePoint is encoded as such a two-byte sequence too.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  std::string out;
  // The reserve is only a guess, since a stray byte grows to two bytes.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::uint8_t lead = static_cast<std::uint8_t>(utf8[pos]);
    if (lead < 0x80) {  // the common case: plain ASCII
      out.push_back(static_cast<char>(LowerCase(lead)));
      ++pos;
      continue;
    }
    AppendUtf8(out, LowerCase(NextCodePoint(utf8, pos)));
  }
  return out;
}

// Order follows folded code point values, not a locale. For example, "abc" against "ABD" compares
// c with d and gives -1.
int CompareFolded(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto p = static_cast<std::uint8_t>(a[i]);
    const auto q = static_cast<std::uint8_t>(b[j]);
    if (p < 0x80 && q < 0x80) {  // the common case: two ASCII characters
      const char32_t x = LowerCase(p);
      const char32_t y = LowerCase(q);
      if (x != y) return x < y ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    char32_t x = LowerCase(NextCodePoint(a, i));
    char32_t y = LowerCase(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // A string that is a prefix of the other sorts first: "ab" comes before "abc".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return CompareFolded(a, b) == 0;
}

}  // namespace jet
