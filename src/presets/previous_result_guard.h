#pragma once
// Keeps the previous result when the rebuild produced nothing to replace it
// with: a failure that stopped the generation before its first row would
// otherwise let the copy replace the operator's limit values in the OCX
// database with an empty PRESET_DEFS.

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace presets {

// True when the database at the path has a table named exactly PRESET_DEFS
// with at least one row. A database that cannot be read counts as having
// none: the takeover has already reported why it could not be opened.
bool HoldsPresetRows(run::RunState& state, std::string_view database_path);

// The error-log line of a run that leaves the OCX database as it was:
// "Keine Kopie in <OCX> / WorkOnMDB :..." with the OCX database's file name.
std::string KeptPreviousResultLine(std::string_view ocx_name, std::string_view ocx_file_name);

}  // namespace presets
