/*
 * Decodes and encodes UTF-8 one character at a time. LeadOf reads the first byte and tells how
 * long the sequence is and which second bytes it allows. DecodeUtf8At walks that sequence, and
 * DecodeUtf8, FindInvalidUtf8, CountCharacters and Utf8ToUtf16 all step through a text by the
 * length it reports. That length is at least one, so each of these loops takes at most one step
 * per byte. AppendUtf8 and AppendUtf16 go the other way, turning anything unencodable into U+FFFD
 * first.
 */
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t cp) {
  return cp >= 0xD800 && cp <= 0xDFFF;
}

bool Encodable(char32_t cp) {
  return cp <= kLastCodePoint && !IsSurrogate(cp);
}

// What a lead byte promises: the sequence length, its payload bits and the
// range the second byte must lie in. The narrowed second-byte ranges are
// what exclude overlong forms, surrogates and numbers beyond U+10FFFF.
struct Lead {
  std::size_t length = 0;  // 0: the byte cannot start a sequence
  char32_t bits = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
};

// Bytes 0x80-0xC1 and 0xF5 and above give length 0: these are continuation bytes and leads that
// could only start overlong forms or numbers past U+10FFFF. Only E0, ED, F0 and F4 narrow the
// second byte.
Lead LeadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu};
  if (byte == 0xE0) return {3, byte & 0x0Fu, 0xA0, 0xBF};
  if (byte == 0xED) return {3, byte & 0x0Fu, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, byte & 0x0Fu};
  if (byte == 0xF0) return {4, byte & 0x07u, 0x90, 0xBF};
  if (byte == 0xF4) return {4, byte & 0x07u, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, byte & 0x07u};
  return {};
}

}  // namespace

// Builds the code point six bits per continuation byte. For "\xC3\xA9" the lead gives 0x03 and the
// second byte adds 0x29, and (0x03 << 6) | 0x29 is U+00E9 with length 2.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (first < 0x80) return {first, 1, true};
  const Lead lead = LeadOf(first);
  if (lead.length == 0) return {};
  char32_t cp = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    // A text that ends mid-sequence yields one U+FFFD covering the i bytes already accepted, so a
    // cut "\xE2\x82" is taken whole.
    if (pos + i >= text.size()) return {kReplacementCharacter, i, false};
    const auto next = static_cast<unsigned char>(text[pos + i]);
    const unsigned char low = i == 1 ? lead.second_low : 0x80;
    const unsigned char high = i == 1 ? lead.second_high : 0xBF;
    // A byte out of range is not taken: length i leaves it to start the next step. So
    // "\xED\xA0\x80" stops at the second byte and yields three replacements over three calls.
    if (next < low || next > high) return {kReplacementCharacter, i, false};
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return {cp, lead.length, true};
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Character c = DecodeUtf8At(text, pos);
    out.push_back(c.code_point);
    pos += c.length;
  }
  return out;
}

std::size_t FindInvalidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Character c = DecodeUtf8At(text, pos);
    if (!c.valid) return pos;
    pos += c.length;
  }
  return std::string_view::npos;
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    // ASCII bytes skip the decoder. Any other byte, bad or not, advances by the length
    // DecodeUtf8At reports, so each bad subpart counts once.
    pos += static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : DecodeUtf8At(text, pos).length;
  }
  return count;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // After this step the last branch only sees values up to U+10FFFF, so cp >> 18 fits the three
  // payload bits of a four-byte lead.
  if (!Encodable(cp)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (!Encodable(cp)) cp = kReplacementCharacter;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  // Example: U+1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, give 0xD83D, and its low ten
  // bits, 0x200, give 0xDE00.
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {  // the common case: plain ASCII
      out.push_back(static_cast<char16_t>(utf8[pos]));
      ++pos;
      continue;
    }
    const Utf8Character c = DecodeUtf8At(utf8, pos);
    AppendUtf16(out, c.code_point);
    pos += c.length;
  }
  return out;
}

}  // namespace platform
