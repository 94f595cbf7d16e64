#pragma once
// Carries the limit values of the previous result into the rebuilt
// PRESET_DEFS: for every previous row, the first rebuilt row with the same
// machine_type, var_name and offset_or_bitno gets its abs_min, abs_max, min,
// max and pass.

#include <optional>

#include "jet/database.h"
#include "run/run_state.h"

namespace takeover {

// `previous` is the table-type recordset over the previous PRESET_DEFS; it
// is released (set to nothing) before anything is written. Reports under
// "TakeoverMachineCopyMDBData"; the missing-entry warning answered No and a
// demanded field missing from the rebuilt table end the program.
void TakeoverMachineCopyMDBData(run::RunState& state, jet::Database* rebuilt,
                                std::optional<jet::Recordset>& previous);

}  // namespace takeover
