#pragma once
// Ending the program at once, as Visual Basic's End does.

#include "run/run_state.h"

namespace run {

// Exit status of a run that ended early (EndProgram, missing CFG file, a
// granted close request).
inline constexpr int kEndedEarly = 2;

// Ends the process at once; no later step of any caller runs. What the
// database job changed so far is committed first, so that an early end
// leaves the databases as the steps done until then made them.
[[noreturn]] void EndProgram(RunState& state);

}  // namespace run
