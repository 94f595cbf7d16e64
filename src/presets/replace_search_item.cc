#include "presets/replace_search_item.h"

#include <cstdint>

#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "run/procedure.h"
#include "run/runtime_error.h"

namespace presets {
namespace {

// The 1-based character position of the first occurrence, 0 when none; an
// empty text holds nothing, an empty search text is found at position 1.
std::int16_t FirstPosition(run::RunState& state, std::string_view text, std::string_view search,
                           std::size_t& byte_offset) {
  if (text.empty()) return 0;
  // Upper-casing keeps the length of every character, so byte offsets in the
  // upper-cased text are offsets in the text.
  const std::size_t found = platform::UpperCase(text).find(platform::UpperCase(search));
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
