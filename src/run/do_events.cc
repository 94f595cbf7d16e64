/*
 * Checks once for a close request. When no query_unload handler is set, the close is always
 * granted.
 */
#include "run/do_events.h"

#include "run/end_program.h"

namespace run {

void DoEvents(RunState& state) {
  if (!state.Env.PollCloseRequest()) return;
  const bool cancel = state.Window.query_unload && state.Window.query_unload(state);
  if (!cancel) EndProgram(state);
}

}  // namespace run
