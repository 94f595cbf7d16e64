#include "run/do_events.h"

#include "run/error_sub.h"

namespace run {

void DoEvents(RunState& state) {
  if (!state.env.PollCloseRequest()) return;
  const bool cancel = state.window.query_unload && state.window.query_unload(state);
  if (!cancel) EndProgram(state);
}

}  // namespace run
