#pragma once
// Database objects held in variables that may be empty (a connection that did
// not open, a recordset released): using an empty one is the run-time error
// 91, which the caller's failure convention reports like any other failure.

#include <optional>

#include "run/run_state.h"
#include "run/runtime_error.h"

namespace tables {

[[noreturn]] inline void RaiseObjectNotSet(run::RunState& state) {
  run::RaiseRuntimeError(state.Env, platform::err::kObjectNotSet,
                         "Object variable or With block variable not set");
}

template <typename T>
T& Required(run::RunState& state, std::optional<T>& object) {
  if (!object) RaiseObjectNotSet(state);
  return *object;
}

template <typename T>
T& Required(run::RunState& state, T* object) {
  if (object == nullptr) RaiseObjectNotSet(state);
  return *object;
}

}  // namespace tables
