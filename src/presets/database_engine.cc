/*
 * Creates the run's engine on the first call and stores it in the run state, so later calls share
 * it.
 */
#include "presets/database_engine.h"

#include <memory>

namespace presets {

jet::Engine& DatabaseEngine(run::RunState& state) {
  if (!state.DbEngine) state.DbEngine = std::make_shared<jet::Engine>(state.Env);
  return *state.DbEngine;
}

}  // namespace presets
