/*
 * The POSIX ChildProcess: Start forks, and the child sets up its session, folder and redirections
 * and then execs, leaving with status 127 on any failure. The parent keeps the pid in State; Poll
 * and Wait reap it with waitpid and cache the status, so later calls return it without waiting.
 * Kill sends SIGKILL to the whole group when the child was detached, and the destructor kills and
 * reaps a child still running.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/process_run.h"

namespace testsupport {
namespace {

// Points fd at a file opened with flags; in the child only, so it may end it.
void RedirectOrExit(int fd, const char* path, int flags) {
  // O_CLOEXEC closes this descriptor at exec, so only the dup2 copy reaches the program.
  const int file = ::open(path, flags | O_CLOEXEC, 0644);
  // _exit skips the atexit handlers and stdio buffers copied from the parent; 127 is then the
  // status the parent sees.
  if (file < 0 || ::dup2(file, fd) < 0) ::_exit(127);
}

[[noreturn]] void StartChild(const std::filesystem::path& program, std::vector<char*>& argv,
                             std::vector<char*>* envp, const ProcessOptions& options) {
  // setsid first makes the child leader of a new process group whose id is its pid, which Kill
  // relies on.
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
  // execve replaces the environment by the given entries alone; execv keeps the inherited one.
  // Neither searches PATH.
  if (envp) {
    ::execve(program.c_str(), argv.data(), envp->data());
  } else {
    ::execv(program.c_str(), argv.data());
  }
  ::_exit(127);
}

// The pointers point into texts, which must stay unchanged until exec; the trailing nullptr ends
// the list.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = -1;
  bool own_group = false;
  std::optional<int> status;

  // A normal exit gives its code; a child ended by a signal gives -1.
  void Record(int raw) { status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
};

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ProcessOptions& options) {
  // argv[0] is the program path itself.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = PointersTo(words);
  std::vector<std::string> entries = options.environment.value_or(std::vector<std::string>{});
  // Built even without an environment, so the child only passes prepared vectors on to exec.
  std::vector<char*> envp = PointersTo(entries);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) StartChild(program, argv, options.environment ? &envp : nullptr, options);
  auto state = std::make_unique<State>();
  state->pid = child;
  // Only a detached child has its own group, so only then may Kill signal the negative pid.
  state->own_group = options.detached;  // setsid made it a group of its own
  return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() {
  // A moved-from object has no state; Poll returning nullopt means the child still runs.
  if (state_ && !Poll()) {
    Kill();
    Wait();
  }
}

std::uint32_t ChildProcess::id() const {
  return static_cast<std::uint32_t>(state_->pid);
}

std::optional<int> ChildProcess::Poll() {
  if (state_->status) return state_->status;
  int raw = 0;
  pid_t got;
  // Retries only on EINTR; 0 means the child still runs and leaves the status unset.
  while ((got = ::waitpid(state_->pid, &raw, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == state_->pid) state_->Record(raw);
  // Any other error, such as a child already reaped elsewhere, ends polling with -1.
  if (got < 0) state_->status = -1;  // not our child any more: nothing to wait for
  return state_->status;
}

int ChildProcess::Wait() {
  if (state_->status) return *state_->status;
  int raw = 0;
  pid_t got;
  while ((got = ::waitpid(state_->pid, &raw, 0)) < 0 && errno == EINTR) {
  }
  if (got == state_->pid) {
    state_->Record(raw);
  } else {
    // A failed wait records -1 so Wait never blocks twice.
    state_->status = -1;
  }
  return *state_->status;
}

void ChildProcess::Kill() {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (state_->status) return;
  ::kill(state_->own_group ? -state_->pid : state_->pid, SIGKILL);
}

}  // namespace testsupport
