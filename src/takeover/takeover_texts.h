#pragma once
// The texts of the takeover's warning and of its two aborts. Line breaks are
// LF followed by CR.

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace takeover {

// The pieces of the warning that the previous table holds more fields than
// are taken over while the CFG file names no additional fields.
std::vector<std::string> MissingEntryWarningPieces(run::RunState& state);

// The warning as the box shows it (pieces on lines of their own) and as the
// service-pack log receives it in silent mode (pieces joined directly).
std::string MissingEntryWarningBoxText(run::RunState& state);
std::string MissingEntryWarningLogText(run::RunState& state);

// The error-log line of a run ended after the warning: one line that names
// the executable to start again.
std::string TerminatedText(run::RunState& state);

// The error-log text of a demanded field that the rebuilt table lacks.
std::string ConflictText(run::RunState& state, std::string_view field);

}  // namespace takeover
