#pragma once
// Brings the variable names of the previous result (PRESET_DEFS of the OCX
// database) from the other name form to the run's name form, so that the
// takeover still finds them after a project changed between VisiWin 32 and
// VisiWin Studio.

#include <string_view>

#include "run/run_state.h"

namespace presets {

// Every OCX row whose var_name is the form that the run does not write gets
// the form that it writes (SystemIndex 0: VisiWin 32, 1: VisiWin Studio).
// Nothing happens without an OCX database. Reports under
// "VarNameInQuelleErsetzen".
void VarNameInQuelleErsetzen(run::RunState& state, std::string_view visiwin32_name,
                             std::string_view visiwin_studio_name);

}  // namespace presets
