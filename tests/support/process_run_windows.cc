/*
 * The Windows ChildProcess: Start turns the arguments into one quoted UTF-16 command line, builds
 * an environment block when asked, gives the child inheritable handles for NUL input and the
 * output files, and retries CreateProcessW up to five times while the program file is held. State
 * owns the process handle; Poll and Wait read the exit code once the handle is signaled and cache
 * it, Kill terminates with 137, and the destructor kills and waits for a child still running.
 * NOMINMAX keeps windows.h from defining min and max macros.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "support/process_run.h"

#include <cstdio>

namespace testsupport {
namespace {

// Two passes: the first asks for the UTF-16 length, the second converts. Empty input returns early
// because a zero length cannot be converted.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// One argument as the C runtime splits a command line back: quoted when it
// holds blanks or quotes, with the backslashes before a quote doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
  // An empty argument is still quoted as "" so that it stays one argument.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: a\"b becomes a, three backslashes, a
    // quote, b.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring CommandLineOf(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) {
  // The program path is quoted too, as the first word the child reads back.
  std::wstring line = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments) line += L" " + QuotedArgument(Wide(argument));
  return line;
}

// The entries, then the system variables a Windows program needs; each ends
// with a NUL and the block with one more.
std::wstring EnvironmentBlock(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) block += Wide(entry) + L'\0';
  for (const wchar_t* name : {L"SystemRoot", L"windir", L"TEMP", L"TMP"}) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    // An unset variable, or one of MAX_PATH characters or more, is left out.
    if (length > 0 && length < MAX_PATH) block += std::wstring(name) + L"=" + value + L'\0';
  }
  // The extra NUL after the last entry ends the block.
  return block + L'\0';
}

// Owns one HANDLE and closes it when destroyed; both INVALID_HANDLE_VALUE and null count as empty,
// and copying is barred so each handle is closed once.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Closes the handle held before taking the new one.
  void Reset(HANDLE handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// A handle the child inherits: NUL for reading, or a file created for writing.
Handle InheritedFile(const std::filesystem::path& path, bool write) {
  // bInheritHandle TRUE lets the handle pass to the child, since CreateProcessW is called with
  // inheritance on.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // An empty path opens NUL; CREATE_ALWAYS creates or empties a write target, and the share flags
  // let the test read the file while the child writes it.
  return Handle(CreateFileW(path.empty() ? L"NUL" : path.c_str(),
                            write ? GENERIC_WRITE : GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                            write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

struct ChildProcess::State {
  Handle process;
  DWORD id = 0;
  std::optional<int> status;

  void Record() {
    DWORD code = 0;
    // A failed GetExitCodeProcess records -1.
    status = GetExitCodeProcess(process.get(), &code) ? static_cast<int>(code) : -1;
  }
};

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ProcessOptions& options) {
  // These handles close when Start returns; the child keeps its own inherited copies.
  const Handle input = InheritedFile({}, false);
  const Handle output =
      options.output_file.empty() ? Handle() : InheritedFile(options.output_file, true);
  const Handle error =
      options.error_file.empty() ? Handle() : InheritedFile(options.error_file, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.valid() ? output.get() : GetStdHandle(STD_OUTPUT_HANDLE);
  // Standard error takes the error file, else the output file, else the test's own, as on POSIX.
  startup.hStdError = error.valid()    ? error.get()
                      : output.valid() ? output.get()
                                       : GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command_line = CommandLineOf(program, arguments);
  std::wstring environment;
  // CREATE_UNICODE_ENVIRONMENT because the block is built from wide characters.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (options.environment) environment = EnvironmentBlock(*options.environment);
  if (options.detached) flags |= CREATE_NO_WINDOW;
  PROCESS_INFORMATION process{};
  // A program file just copied may still be held for a moment (by a virus
  // scanner on Windows, by the Wine server): such a start is tried again.
  for (int attempt = 1;; ++attempt) {
    // CreateProcessW may write into the command-line buffer, so it gets the mutable data of a
    // local string.
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                       options.environment ? environment.data() : nullptr,
                       options.working_folder.empty() ? nullptr : options.working_folder.c_str(),
                       &startup, &process)) {
      break;
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    // Five attempts with four 200 ms pauses between them wait at most about 800 ms before giving
    // up.
    if (!held || attempt == 5) {
      std::fprintf(stderr, "cannot start %s: system error %lu\n", program.string().c_str(),
                   static_cast<unsigned long>(error));
      return std::nullopt;
    }
    Sleep(200);
  }
  // The thread handle is held only so that it is closed.
  const Handle thread_handle(process.hThread);
  auto state = std::make_unique<State>();
  state->process.Reset(process.hProcess);
  state->id = process.dwProcessId;
  return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() {
  if (state_ && !Poll()) {
    Kill();
    Wait();
  }
}

std::uint32_t ChildProcess::id() const {
  return state_->id;
}

std::optional<int> ChildProcess::Poll() {
  // A zero timeout checks the handle without blocking.
  if (!state_->status && WaitForSingleObject(state_->process.get(), 0) == WAIT_OBJECT_0) {
    state_->Record();
  }
  return state_->status;
}

int ChildProcess::Wait() {
  if (!state_->status) {
    WaitForSingleObject(state_->process.get(), INFINITE);
    state_->Record();
  }
  return *state_->status;
}

void ChildProcess::Kill() {
  // TerminateProcess returns before the process is gone, so the destructor waits afterwards; Poll
  // and Wait then report 137.
  if (!state_->status) TerminateProcess(state_->process.get(), 137);
}

}  // namespace testsupport
