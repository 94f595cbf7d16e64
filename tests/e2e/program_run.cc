/*
 * Finds the program's executable and runs it with one fixed set of options. BuiltProgram locates
 * the build output, and ProgramInTree locates the copy a project tree keeps. RunProgram and
 * StartProgram both build their options through ProgramOptions, so a run that is waited for and
 * one that is only started get the same folder, error file and variables.
 */
#include "e2e/program_run.h"

#include <vector>

#include "support/shared_data.h"

namespace e2e {

// Both paths go through ExecutablePath with the same name, so the build output and the tree's copy
// differ only in their folder.
std::filesystem::path BuiltProgram() {
  return testsupport::ExecutablePath(testsupport::BinaryDir() / "src", "316_Orlix_Config");
}

std::filesystem::path ProgramInTree(const std::filesystem::path& root) {
  return testsupport::ExecutablePath(root / "Bin", "316_Orlix_Config");
}

namespace {

// Gathers the options for one run under root; it is the one place both entry points get them from.
testsupport::ProcessOptions ProgramOptions(const std::filesystem::path& root,
                                           const std::string& answers,
                                           std::optional<int> close_at) {
  testsupport::ProcessOptions options;
  options.working_folder = root;
  options.detached = true;
  options.error_file = root / "stderr.txt";
  // The first entry stands where a person's environment has its first
  // variable (the program reads it).
  std::vector<std::string> environment{
      "ORLIX_E2E_USER=abc",
      "ORLIXCFG_ANSWERS=" + answers,
      "ORLIXCFG_TRANSCRIPT=" + (root / "transcript.jsonl").string(),
      "ORLIXCFG_SERVICEPACK_LOG=" + (root / "VelmorServicePack.log").string(),
  };
  // Only added when asked for, e.g. close_at 1 adds ORLIXCFG_CLOSE_AT=1; with nullopt the variable
  // is left out.
  if (close_at) environment.push_back("ORLIXCFG_CLOSE_AT=" + std::to_string(*close_at));
  options.environment = environment;
  return options;
}

}  // namespace

// The switches are split at blanks, so "/s" gives one argument and "" gives none.
int RunProgram(const std::filesystem::path& root, const std::string& arguments,
               const std::string& answers, std::optional<int> close_at) {
  return testsupport::RunProcess(ProgramInTree(root), testsupport::SplitAtBlanks(arguments),
                                 ProgramOptions(root, answers, close_at));
}

std::optional<testsupport::ChildProcess> StartProgram(const std::filesystem::path& root,
                                                      const std::string& arguments,
                                                      const std::string& answers,
                                                      std::optional<int> close_at) {
  return testsupport::ChildProcess::Start(ProgramInTree(root),
                                          testsupport::SplitAtBlanks(arguments),
                                          ProgramOptions(root, answers, close_at));
}

}  // namespace e2e
