#include "presets/replace_search_item.h"

#include <algorithm>
#include <cstdint>

#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "run/procedure.h"
#include "run/runtime_error.h"

namespace presets {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiUpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

// Where `search` first occurs in the upper-cased text, as a byte offset.
// Upper-casing keeps the length of every character, so byte offsets in the
// upper-cased text are offsets in the text. Plain ASCII texts, the common
// case, are compared letter by letter without upper-casing them first.
std::size_t FindUpperCased(std::string_view text, std::string_view search) {
  if (!IsAscii(text) || !IsAscii(search)) {
    return platform::UpperCase(text).find(platform::UpperCase(search));
  }
  if (search.empty()) return 0;
  // Candidates are found by their first letter in either case.
  const char upper = AsciiUpperCase(search[0]);
  const char lower = upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper + 0x20) : upper;
  std::size_t from = 0;
  while (from + search.size() <= text.size()) {
    const std::size_t at = std::min(text.find(upper, from), text.find(lower, from));
    if (at == std::string_view::npos || at + search.size() > text.size()) break;
    std::size_t i = 1;
    while (i < search.size() && AsciiUpperCase(text[at + i]) == AsciiUpperCase(search[i])) ++i;
    if (i == search.size()) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// The 1-based character position of the first occurrence, 0 when none; an
// empty text holds nothing, an empty search text is found at position 1.
std::int16_t FirstPosition(run::RunState& state, std::string_view text, std::string_view search,
                           std::size_t& byte_offset) {
  if (text.empty()) return 0;
  const std::size_t found = FindUpperCased(text, search);
  if (found == std::string::npos) return 0;
  const std::int16_t position = run::ToInt16(
      state.Env, static_cast<std::int64_t>(platform::CountCharacters(text.substr(0, found))) + 1);
  byte_offset = found;
  return position;
}

}  // namespace

std::string ReplaceSearchItem(run::RunState& state, std::string_view text, std::string_view search,
                              std::string_view replacement) {
  run::Procedure proc(state, "ReplaceSearchItem");
  std::int16_t pos = 0;
  std::size_t offset = 0;
  proc.Step([&] { pos = FirstPosition(state, text, search, offset); });
  if (pos == 0) return std::string(text);
  std::string result(text.substr(0, offset));
  result += replacement;
  result += text.substr(offset + search.size());
  return result;
}

}  // namespace presets
