/*
 * Builds the log paths and appends entries to the logs. Each entry is converted to the single-byte
 * code page and ended with CR LF.
 */
#include "run/log_files.h"

#include "platform/windows1252.h"
#include "run/command_line.h"
#include "run/program_identity.h"

namespace run {
namespace {

// One entry: the text in the single-byte code page, then CR LF.
void AppendEntry(platform::Env& env, std::string_view path, std::string_view text) {
  env.AppendToFile(path, platform::Utf8ToWindows1252(text) + "\r\n");
}

}  // namespace

std::string ErrorLogPath(run::RunState& state) {
  // ProjectFolder runs even in integrated mode, so a program folder without a separator raises
  // here either way.
  const std::string project_folder = run::ProjectFolder(state);
  if (state.Integrated) return run::GetPathLogfile(state);
  return project_folder + state.Env.PathSeparator() + "KV9cfglog.txt";
}

std::string WriteErrorLog(run::RunState& state, std::string_view text) {
  const std::string path = ErrorLogPath(state);
  AppendEntry(state.Env, path, text);
  // Upper case applies only to the returned notice; the entry is appended at the path as given.
  return "Error logged to \n\r" + platform::UpperCase(path);
}

void ReportFault(run::RunState& state, std::string_view text) {
  if (state.Silent) {
    WriteFaultLog(state, text);
    return;
  }
  state.Env.MessageBox(text, state.Env.ExecutableName(),
                       platform::mb::kOk | platform::mb::kIconError);
}

void WriteFaultLog(run::RunState& state, std::string_view text) {
  AppendEntry(state.Env, state.Env.ServicePackLogPath(),
              "! Fault " + state.Env.ExecutableName() + ": " + std::string(text));
}

}  // namespace run
