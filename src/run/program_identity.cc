/*
 * Derives names from the executable name and the program folder. OcxNameOf strips a fixed
 * seven-character suffix, ProjectFolder drops the last path segment, and GetFileNameOnly keeps
 * what follows the last separator. Both loops call DoEvents on each pass, so a granted close
 * request can end the run mid-loop.
 */
#include "run/program_identity.h"

#include "run/do_events.h"
#include "run/procedure.h"
#include "run/run_state.h"
#include "run/runtime_error.h"

namespace run {

std::optional<std::string> OcxNameOf(std::string_view executable_name) {
  constexpr std::size_t kSuffixLength = 7;  // "_Config"
  // Only the length is checked, not the suffix text. "KV9_Config" gives "KV9", and any
  // seven-character name gives an empty string.
  if (executable_name.size() < kSuffixLength) return std::nullopt;
  return std::string(executable_name.substr(0, executable_name.size() - kSuffixLength));
}

std::string GetOCXName(run::RunState& s) {
  run::Procedure p(s, "GetOCXName");
  std::string result;
  p.Step([&] {
    auto name = OcxNameOf(s.Env.ExecutableName());
    if (!name)
      run::RaiseRuntimeError(s.Env, platform::err::kInvalidArgument,
                             "Invalid argument: the executable name is too short");
    result = *name;
  });
  return result;
}

std::string ProjectFolder(run::RunState& s) {
  const char sep = s.Env.PathSeparator();
  std::string folder = s.Env.ProgramFolder();
  // Example: "C:\A\B" is trimmed back to "C:\A\", then the separator is popped, which gives
  // "C:\A".
  while (folder.empty() || folder.back() != sep) {
    run::DoEvents(s);
    if (folder.empty())
      run::RaiseRuntimeError(s.Env, platform::err::kInvalidArgument,
                             "Invalid argument: the program folder has no separator");
    folder.pop_back();
  }
  folder.pop_back();
  return folder;
}

std::string GetFileNameOnly(run::RunState& s, std::string_view path) {
  run::Procedure p(s, "GetFileNameOnly");
  std::string rest(path);
  p.Step([&] {
    // Each pass erases up to and including the first separator, so "C:\A\B.mdb" leaves "B.mdb"; a
    // path without a separator stays whole.
    for (auto pos = rest.find(s.Env.PathSeparator()); pos != std::string::npos;
         pos = rest.find(s.Env.PathSeparator())) {
      run::DoEvents(s);
      rest.erase(0, pos + 1);
    }
  });
  return rest;
}

}  // namespace run
