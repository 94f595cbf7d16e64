#pragma once
// The one reporter of failures (ErrorSub) and the line it writes to the error
// log.

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "run/end_program.h"
#include "run/run_state.h"

namespace run {

// The line the error log receives for one failure.
std::string ErrorLogLine(std::string_view ocx_name, std::int32_t number, std::string_view source,
                         std::string_view description, std::string_view procedure_name);

// Writes the error log, asks the user (or writes the service-pack log in
// silent mode) and decides whether the program ends or goes on. A log that
// cannot be written does not stop the report: the write's failure goes to
// standard error, the report says "Error not logged: <why>" in place of the
// log's place and still reaches the box, or in silent mode the service-pack
// log and standard error.
Decision ErrorSub(run::RunState& state, std::int32_t number, std::string_view source,
                  std::string_view description, std::string_view procedure_name, bool fatal);

// The run's failure reporter: ErrorSub for a failed step of the procedure
// named, which goes on with its next step unless the decision ends the run.
Decision ReportStepFailure(RunState& state, const platform::Failure& failure,
                           std::string_view procedure_name);

}  // namespace run
