#pragma once
// Replaces the first occurrence of a placeholder in a text, found without
// regard to letter case; the rest of the text keeps its letters.

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace presets {

// Reports under "ReplaceSearchItem"; a token found beyond character 32767 is
// an overflow, and the text then comes back unchanged.
std::string ReplaceSearchItem(run::RunState& state, std::string_view text, std::string_view search,
                              std::string_view replacement);

}  // namespace presets
