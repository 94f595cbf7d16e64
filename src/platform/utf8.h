#pragma once
// UTF-8, the form of all text inside the program: the one decoder, encoder
// and character count every text conversion uses.
//
// Bad input. Well-formed UTF-8 is what the Unicode standard allows: no
// overlong forms, no surrogates (U+D800-U+DFFF), nothing beyond U+10FFFF.
// Anything else decodes as U+FFFD, one for each maximal subpart: the longest
// run of bytes that starts a well-formed sequence but does not finish it, or
// else the single bad byte. So a cut sequence "\xE2\x82" is one U+FFFD, while
// the overlong "\xC0\xAF" and the surrogate "\xED\xA0\x80" are one U+FFFD for
// each byte. Decoding always moves on, so every byte is accounted for. A
// caller that must refuse bad text instead of replacing it asks
// FindInvalidUtf8, or looks at Utf8Character::valid.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of decoding.
struct Utf8Character {
  char32_t code_point = kReplacementCharacter;  // U+FFFD for bad bytes
  std::size_t length = 1;                       // bytes taken, at least one
  bool valid = false;                           // false: these bytes are bad
};

// The character that starts at text[pos]; pos must be inside the text.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos);

// Every code point of the text, bad bytes as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// Where the first bad byte sequence starts, npos when the text is UTF-8.
std::size_t FindInvalidUtf8(std::string_view text);

// Characters of the text: its code points, each bad byte sequence one.
std::size_t CountCharacters(std::string_view text);

// Appends the UTF-8 form of one code point; a surrogate or a number beyond
// U+10FFFF, which UTF-8 cannot hold, is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

// Appends one code point as UTF-16: one unit, or a surrogate pair from
// U+10000 on; what UTF-16 cannot hold is written as U+FFFD.
void AppendUtf16(std::u16string& out, char32_t code_point);

// The UTF-16 units of a UTF-8 text, bad bytes as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace platform
