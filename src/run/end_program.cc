#include "run/end_program.h"

#include <cstdlib>

#include "jet/engine.h"

namespace run {

void EndProgram(RunState& state) {
  if (state.DbEngine) state.DbEngine->CommitOpenTransactions();
  state.Env.ExitProcess(kEndedEarly);
  std::abort();  // not reached: the Env ends the process
}

}  // namespace run
