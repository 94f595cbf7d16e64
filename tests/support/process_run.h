#pragma once
// Starting a program as a child process and waiting for its exit status, the
// same way on POSIX and Windows. No shell stands in between, so arguments need
// no quoting and paths may hold blanks and letters beyond ASCII.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ProcessOptions {
  // The child's working folder; empty keeps the test's own.
  std::filesystem::path working_folder;
  // When set, the child's environment is these "NAME=value" entries, in this
  // order, instead of the test's. A Windows child also gets the few system
  // variables every Windows program needs (SystemRoot, windir, TEMP, TMP),
  // after these.
  std::optional<std::vector<std::string>> environment;
  // Where standard output goes (created or emptied); empty keeps the test's.
  std::filesystem::path output_file;
  // Where standard error goes; empty sends it with standard output.
  std::filesystem::path error_file;
  // Starts the child without a controlling terminal (its own session on
  // POSIX, no console window on Windows), so that nothing can ask a person.
  bool detached = false;
};

// A child process started without waiting for it. Dropped while it still
// runs, it is killed and waited for, so no test leaves one behind.
class ChildProcess {
 public:
  // Starts program with the arguments (standard input empty); nullopt when
  // it could not be started.
  static std::optional<ChildProcess> Start(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments,
                                           const ProcessOptions& options = {});
  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();

  // The system's process id.
  std::uint32_t id() const;
  // The exit status once it has ended (-1 when it did not end by exiting);
  // nullopt while it runs.
  std::optional<int> Poll();
  int Wait();
  // Ends it at once, as a power cut or the task manager would: no handler
  // of its own runs (SIGKILL to its process group; TerminateProcess).
  void Kill();

  struct State;

 private:
  explicit ChildProcess(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Runs program with the arguments (standard input empty) and waits for it.
// The exit status; -1 when the program could not be started or did not end
// by exiting.
int RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options = {});

// Standard output of program with the arguments, and its exit status.
struct ProcessOutput {
  int status = -1;
  std::string output;
};
ProcessOutput RunProcessForOutput(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const std::filesystem::path& output_file);

// An executable built by this project: folder/name, with ".exe" on Windows.
std::filesystem::path ExecutablePath(const std::filesystem::path& folder, std::string_view name);

// The words of a command-line text split at blanks (the program's switches
// as the tests write them: "/EXTERNAL=SILENT /LOGFILE=path").
std::vector<std::string> SplitAtBlanks(std::string_view text);

}  // namespace testsupport
