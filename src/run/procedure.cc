#include "run/procedure.h"

#include "run/end_program.h"

namespace run {

void Procedure::Handle(const platform::Failure& failure) {
  // Inside the reporting path the failure goes on to the caller that asked
  // for the report, as a failure of its step.
  if (state_.Reporting) throw failure;
  if (state_.ReportFailure(state_, failure, name_) == Decision::kEndProgram) EndProgram(state_);
}

}  // namespace run
