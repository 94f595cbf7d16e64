/*
 * Folds letter case one character at a time: ASCII bytes are lowered directly, and other
 * characters are decoded from UTF-8, lowered by LowerCase's fixed ranges and, for FoldCase,
 * encoded again. CompareFolded walks both texts in step without building folded copies, and
 * SameLetters is its zero result.
 */
#include "mdb/text/letter_case.h"

#include "platform/utf8.h"

namespace mdb {
namespace {

// Maps by range arithmetic: 'A' 0x41 becomes 0x61. In the pair ranges the upper-case letter is the
// even one, so 0x100 | 1 gives 0x101; from 0x139 to 0x148 and from 0x179 to 0x17E it is the odd
// one, so 0x139 becomes 0x13A. Anything outside the ranges is returned unchanged.
char32_t LowerCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1 letters
  if (c >= 0x100 && c <= 0x137) return c | 1;              // Latin Extended-A pairs
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  // These capitals lie 80 below their lower-case forms, not 32: 0x400 becomes 0x450.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// The lower-case form of the character at `pos`, which moves past it.
char32_t NextFolded(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {  // the common case: plain ASCII
    ++pos;
    return LowerCase(byte);
  }
  const platform::Utf8Character c = platform::DecodeUtf8At(text, pos);
  pos += c.length;
  return LowerCase(c.code_point);
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  std::string out;
  AppendFoldedCase(out, utf8);
  return out;
}

void AppendFoldedCase(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {  // the common case: plain ASCII
      out.push_back(static_cast<char>(LowerCase(byte)));
      ++pos;
      continue;
    }
    platform::AppendUtf8(out, NextFolded(utf8, pos));
  }
}

// A text that runs out first sorts first: "ab" against "ABC" matches two characters, then j is
// still short of the end of b, giving -1.
int CompareFolded(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto p = static_cast<unsigned char>(a[i]);
    const auto q = static_cast<unsigned char>(b[j]);
    if (p < 0x80 && q < 0x80) {  // the common case: two ASCII characters
      const char32_t x = LowerCase(p);
      const char32_t y = LowerCase(q);
      if (x != y) return x < y ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    // When either side is not ASCII, both are decoded, because one character may take a different
    // number of bytes in each text.
    const char32_t x = NextFolded(a, i);
    const char32_t y = NextFolded(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return CompareFolded(a, b) == 0;
}

}  // namespace mdb
