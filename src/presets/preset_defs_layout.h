#pragma once
// Recreates PRESET_DEFS in the source database with the field list of
// Source_PRESET_DEFS: name, type and size of each field in order, nothing
// else (no index, key, default, required or zero-length setting).

#include "jet/database.h"
#include "run/procedure.h"
#include "run/run_state.h"

namespace presets {

// A table named exactly PRESET_DEFS is deleted first; one that differs in
// letter case stays, and creating the new table then fails. Failures report
// through proc.
void RecreatePresetDefs(run::RunState& state, run::Procedure& proc, jet::Database* source);

}  // namespace presets
