#pragma once
// Letting pending window messages run once (Visual Basic's DoEvents), called
// by the long loops of a run.

#include "run/run_state.h"

namespace run {

// A pending close request runs the window's close-request handler now; the
// program ends unless the handler cancels the close.
void DoEvents(RunState& state);

}  // namespace run
