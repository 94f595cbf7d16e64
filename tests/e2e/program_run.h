#pragma once
// Running the program copied into a project tree (<root>/Bin) as a person's
// batch would, with the automation variables that script its message boxes
// and close requests, and nothing else from the test's environment.

#include <filesystem>
#include <optional>
#include <string>

#include "support/process_run.h"

namespace e2e {

// The built program, and where a project tree keeps its copy.
std::filesystem::path BuiltProgram();
std::filesystem::path ProgramInTree(const std::filesystem::path& root);

// Runs the copy in root with the switches, the scripted box answers and a
// close request at the close_at-th poll when given; standard error goes to
// root/stderr.txt, the transcript and service-pack log into root. The exit
// status.
int RunProgram(const std::filesystem::path& root, const std::string& arguments,
               const std::string& answers, std::optional<int> close_at);

// The same run, started without waiting for it.
std::optional<testsupport::ChildProcess> StartProgram(const std::filesystem::path& root,
                                                      const std::string& arguments,
                                                      const std::string& answers,
                                                      std::optional<int> close_at);

}  // namespace e2e
