#pragma once
// The run's one database engine, created at the first database access.

#include "jet/engine.h"
#include "run/run_state.h"

namespace presets {

jet::Engine& DatabaseEngine(run::RunState& state);

}  // namespace presets
