#include "run/error_sub.h"

#include <string>

#include "platform/env.h"
#include "run/log_files.h"
#include "run/program_identity.h"
#include "run/standard_error.h"

namespace run {
namespace {

constexpr std::string_view kBreak = "\n\r";

// Marks the run as reporting for the lifetime of one report.
class ReportingScope {
 public:
  explicit ReportingScope(run::RunState& state) : state_(state), outer_(state.Reporting) {
    state_.Reporting = true;
  }
  ~ReportingScope() { state_.Reporting = outer_; }
  ReportingScope(const ReportingScope&) = delete;
  ReportingScope& operator=(const ReportingScope&) = delete;

 private:
  run::RunState& state_;
  bool outer_;
};

// The error log's notice for the report; when the line could not be
// written, why not: the report then says so where it would name the log,
// and the write's own failure goes to standard error.
struct LogNotice {
  std::string text;
  bool logged = true;
};

LogNotice LogTheFailure(run::RunState& state, const std::string& line) {
  try {
    return {WriteErrorLog(state, line), true};
  } catch (const platform::Failure& failure) {
    WriteRunTimeError(state, failure);
    return {"Error not logged: " + failure.description(), false};
  }
}

// Silent mode: the report into the service-pack log; when that log or the
// error log could not be written, onto standard error as well.
void LogTheReport(run::RunState& state, const std::string& report, bool error_logged) {
  bool fault_logged = true;
  try {
    WriteFaultLog(state, report);
  } catch (const platform::Failure& failure) {
    WriteRunTimeError(state, failure);
    fault_logged = false;
  }
  if (!error_logged || !fault_logged) WriteFaultToStandardError(state, report);
}

}  // namespace

std::string ErrorLogLine(std::string_view ocx_name, std::int32_t number, std::string_view source,
                         std::string_view description, std::string_view procedure_name) {
  std::string line = "Fehler in ";
  line += ocx_name;
  line += " / ";
  line += source;
  line += " / ";
  line += procedure_name;
  line += " (Nr. " + std::to_string(number) + ") :";
  line += description;
  return line;
}

Decision ErrorSub(run::RunState& state, std::int32_t number, std::string_view source,
                  std::string_view description, std::string_view procedure_name, bool fatal) {
  ++state.FailureReports;
  ReportingScope scope(state);
  // The reporter derives the OCX name without the handler of GetOCXName, so
  // that a name too short to derive it from cannot report itself again.
  const std::string ocx_name = run::OcxNameOf(state.Env.ExecutableName()).value_or(std::string());
  const LogNotice notice =
      LogTheFailure(state, ErrorLogLine(ocx_name, number, source, description, procedure_name));

  std::string report = "Unexpected error!";
  report += kBreak;
  report += description;
  report += kBreak;
  report += notice.text;

  if (state.Silent) {
    LogTheReport(state, report, notice.logged);
    return Decision::kGoOn;
  }
  if (!fatal) {
    const int answer =
        state.Env.MessageBox(report + std::string(kBreak) + "Resume?", "Unexpected error",
                             platform::mb::kYesNo | platform::mb::kIconError);
    return answer == platform::mb::kIdNo ? Decision::kEndProgram : Decision::kGoOn;
  }
  state.Env.MessageBox(report, "Fatal error", platform::mb::kOk | platform::mb::kIconError);
  return Decision::kEndProgram;
}

Decision ReportStepFailure(RunState& state, const platform::Failure& failure,
                           std::string_view procedure_name) {
  return ErrorSub(state, failure.number(), failure.source(), failure.description(), procedure_name,
                  false);
}

}  // namespace run
