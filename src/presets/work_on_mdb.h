#pragma once
// The database job of a run: chooses the name form, reads the variable-name
// patterns, recreates and fills PRESET_DEFS in the source database, takes the
// limit values of the previous result (the OCX database; in integrated mode
// first replaced by the machine copy) over, copies the source database over
// the OCX database and gives the source file its times back.

#include "run/run_state.h"

namespace presets {

// Reports every failure under "WorkOnMDB".
void WorkOnMDB(run::RunState& state);

}  // namespace presets
