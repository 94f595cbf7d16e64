/*
 * Converts between Windows-1252 bytes and UTF-8 through one 32-entry table for the bytes
 * 0x80-0x9F: CodePointOf reads it forward, ByteOf searches it backward, and every other byte is
 * its own code point. UpperCaseCodePoint holds the single case rule, used on decoded UTF-8 by
 * UpperCase and on raw bytes by UpperCaseWindows1252, so both comparisons treat the same letters
 * as equal. Bad UTF-8 is delimited by the decoder of platform/utf8.h.
 */
#include "platform/windows1252.h"
#include "platform/utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

// Code points of the bytes 0x80-0x9F; the undefined ones map to themselves.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControlRange[byte - 0x80];
  return byte;
}

// Code points below 0x80 or in 0xA0-0xFF are their own bytes, so U+00E9 is 0xE9 at once. The rest
// need a linear scan of the 32 entries, and a code point such as U+0100 that is found nowhere has
// no byte.
std::optional<unsigned char> ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
    if (kHighControlRange[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Stays inside the repertoire: the 0xE0-0xFE letters move down by 0x20 (0xE9 to 0xC9), and y
// diaeresis moves to U+0178, which the table holds. Sharp s 0xDF is below the range and stays.
char32_t UpperCaseCodePoint(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  switch (cp) {
    case 0x0161:
      return 0x0160;  // s caron
    case 0x017E:
      return 0x017D;  // z caron
    case 0x0153:
      return 0x0152;  // oe
    case 0x00FF:
      return 0x0178;  // y diaeresis
    default:
      return cp;
  }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Character c = DecodeUtf8At(utf8, pos);
    pos += c.length;
    // Each bad subpart becomes one '?', so a cut "\xE2\x82" gives one and the overlong "\xC0\xAF"
    // gives two.
    const auto byte = c.valid ? ByteOf(c.code_point) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

char UpperCaseWindows1252(char byte) {
  const char32_t upper = UpperCaseCodePoint(CodePointOf(static_cast<unsigned char>(byte)));
  // The dereference relies on every result of UpperCaseCodePoint for a byte's code point being in
  // the code page again.
  return static_cast<char>(*ByteOf(upper));
}

std::string UpperCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char c = utf8[pos];
    if (c >= 'a' && c <= 'z') {  // the common cases first: plain ASCII
      out.push_back(static_cast<char>(c - 0x20));
      ++pos;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
      ++pos;
      continue;
    }
    const Utf8Character decoded = DecodeUtf8At(utf8, pos);
    if (decoded.valid) {
      AppendUtf8(out, UpperCaseCodePoint(decoded.code_point));
    } else {
      // Copying the bad bytes keeps different bad inputs different. Two U+FFFD would make them
      // compare equal in EqualsIgnoringCase.
      out.append(utf8.substr(pos, decoded.length));  // bad bytes stay as they are
    }
    pos += decoded.length;
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return UpperCase(a) == UpperCase(b);
}

// Compares byte by byte without building strings. Checking the sizes first is exact, because the
// case rule maps one byte to one byte.
bool EqualsIgnoringCaseWindows1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseWindows1252(a[i]) != UpperCaseWindows1252(b[i])) return false;
  }
  return true;
}

}  // namespace platform
