#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process_run.h"

namespace testsupport {
namespace {

// Points fd at a file opened with flags; in the child only, so it may end it.
void RedirectOrExit(int fd, const char* path, int flags) {
  const int file = ::open(path, flags | O_CLOEXEC, 0644);
  if (file < 0 || ::dup2(file, fd) < 0) ::_exit(127);
}

[[noreturn]] void StartChild(const std::filesystem::path& program, std::vector<char*>& argv,
                             std::vector<char*>* envp, const ProcessOptions& options) {
  if (options.detached) ::setsid();
  if (!options.working_folder.empty() && ::chdir(options.working_folder.c_str()) != 0) ::_exit(127);
  RedirectOrExit(STDIN_FILENO, "/dev/null", O_RDONLY);
  constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  if (!options.output_file.empty())
    RedirectOrExit(STDOUT_FILENO, options.output_file.c_str(), kWrite);
  if (!options.error_file.empty()) {
    RedirectOrExit(STDERR_FILENO, options.error_file.c_str(), kWrite);
  } else if (!options.output_file.empty() && ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
    ::_exit(127);
  }
  if (envp) {
    ::execve(program.c_str(), argv.data(), envp->data());
  } else {
    ::execv(program.c_str(), argv.data());
  }
  ::_exit(127);
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = PointersTo(words);
  std::vector<std::string> entries = options.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp = PointersTo(entries);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) StartChild(program, argv, options.environment ? &envp : nullptr, options);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
