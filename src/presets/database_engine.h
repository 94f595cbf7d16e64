#pragma once
// The run's one database engine, created at the first database access.

#include "jet/engine.h"
#include "shell/run_state.h"

namespace presets {

jet::Engine& DatabaseEngine(shell::RunState& state);

}  // namespace presets
