// The Env of a POSIX system (Linux).
//
// Files: every path is first resolved without regard to letter case (see
// posix_io.h). An "ordinary file" is a regular file (symbolic links
// followed) whose name does not start with '.': dot-files are what POSIX has
// for hidden files, and there is no system attribute. A file is read-only
// when it has no write permission bit at all; such files are refused for
// writing even to the superuser, as Windows refuses read-only files.
//
// Message boxes are drawn on the controlling terminal, or, without one,
// printed on standard error and answered with their default button.
//
// Close requests: SIGTERM, SIGHUP and SIGINT set a flag that the next poll
// takes.
//
// The automation variables (ORLIXCFG_*) are handled around this Env, by
// AutomationEnv, as on every platform.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/automation_env.h"
#include "platform/env.h"
#include "platform/file_time.h"
#include "platform/message_box_rules.h"
#include "platform/posix_dialog.h"
#include "platform/posix_file.h"
#include "platform/posix_io.h"
#include "platform/system_clock.h"

// POSIX leaves it to the program to declare this array; FirstEnvironmentEntry reads its first
// entry.
extern char** environ;

namespace platform {
namespace {

using posix::FailureFromErrno;
using posix::UniqueFd;

// Source name given to every Failure raised directly in this file.
constexpr const char* kSource = "FileSystem";
// ServicePackLogPath returns this as it stands; nothing in this Env changes it.
constexpr const char* kDefaultServicePackLog = "/var/log/VelmorServicePack.log";

// Run-wide state of the process: set by the signal handler, taken by polls.
volatile std::sig_atomic_t g_close_signal = 0;

// The handler stores 1 and nothing else. Several signals before the next poll therefore make a
// single close request.
extern "C" void OnCloseSignal(int) {
  g_close_signal = 1;
}

// The same handler serves all three signals. SA_RESTART resumes system calls the signal
// interrupted where the kernel allows, so a signal during file I/O only raises the flag. The empty
// mask blocks no further signals while the handler runs.
void InstallCloseSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal_number, &action, nullptr);
}

// Follows symbolic links. Every stat failure, not just a missing file, gives nullopt.
std::optional<struct stat> StatOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// readlink adds no terminating null, so the string is cut at the returned length. An error gives
// an empty string, which the constructor takes as the cue to fall back to argv[0].
std::string ReadLink(const char* link) {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink(link, buffer.data(), buffer.size());
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Refuses a target that is a folder or a read-only file, and a missing folder.
void RequireWritableTarget(const std::string& path) {
  if (path.empty()) throw Failure(err::kPathFileAccess, kSource, "The file path is empty");
  // Only an existing target is checked for kind and write bits. A missing target goes on to the
  // folder check, which lets a new file be created.
  if (const auto info = StatOf(path)) {
    if (S_ISDIR(info->st_mode)) throw FailureFromErrno(EISDIR, "Cannot write", path);
    if (posix::IsReadOnlyFile(path)) {
      throw Failure(err::kPermissionDenied, kSource, "'" + path + "' is read-only");
    }
  }
  // FolderOf gives "." for a bare name, so for "x.ini" it is the current folder that must exist.
  const auto folder = StatOf(posix::FolderOf(path));
  if (!folder || !S_ISDIR(folder->st_mode)) {
    throw Failure(err::kPathNotFound, kSource, "Folder not found: '" + posix::FolderOf(path) + "'");
  }
}

// Closes the folder stream when it goes out of scope.
struct FolderStreamCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};
using FolderStream = std::unique_ptr<DIR, FolderStreamCloser>;

// An existing file keeps its own permission bits, including the setuid, setgid and sticky bits
// kept by 07777. A new file gets what open with 0666 gives: under umask 022 that is 0666 & ~022 =
// 0644. The umask can only be read by setting it, so it is set to 0 and put back at once.
unsigned ModeForNewContent(const std::string& path) {
  if (const auto info = StatOf(path)) return info->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class PosixEnv : public Env {
 public:
  PosixEnv(int argc, char** argv) {
    // argv[0] is left out and the rest are joined by single spaces without quoting: {"prog", "/s",
    // "a b"} gives "/s a b".
    for (int i = 1; i < argc; ++i) {
      if (i > 1) command_line_ += ' ';
      command_line_ += argv[i];
    }
    executable_path_ = ReadLink("/proc/self/exe");
    // argv[0] may be relative or a bare name. ProgramFolder then gives that folder, or "."
    if (executable_path_.empty() && argc > 0) executable_path_ = argv[0];
    InstallCloseSignalHandlers();
  }

  char PathSeparator() const override { return '/'; }

  std::string ResolvePath(std::string_view path) override {
    return posix::ResolveCaseInsensitive(path);
  }

  bool IsOrdinaryFile(std::string_view path) override {
    // Fast path for a path spelled as on disk; the dot-name check then uses the path as given.
    if (const auto info = posix::StatAsGiven(path)) {
      return !posix::NameOf(std::string(path)).starts_with('.') && S_ISREG(info->st_mode);
    }
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || posix::NameOf(resolved).starts_with('.')) return false;
    struct stat info;
    // A missing or unreachable path means "not a file"; any other stat error, such as EACCES, is
    // thrown.
    if (::stat(resolved.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP)
        return false;
      throw FailureFromErrno(errno, "Cannot probe", resolved);
    }
    return S_ISREG(info.st_mode);
  }

  std::optional<FileStamp> Stat(std::string_view path) override {
    auto info = posix::StatAsGiven(path);
    // Unlike IsOrdinaryFile, every stat error collapses to nullopt, and dot-files are not
    // excluded.
    if (!info) info = StatOf(ResolvePath(path));
    if (!info || !S_ISREG(info->st_mode)) return std::nullopt;
    return posix::StampOf(*info);
  }

  std::optional<std::string> ReadWholeFile(std::string_view path) override {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty()) return std::nullopt;
    UniqueFd fd(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      throw FailureFromErrno(errno, "Cannot open", resolved);
    }
    struct stat info;
    // Opening a folder read-only succeeds, so fstat on the opened descriptor is what turns a
    // folder into nullopt rather than a read error.
    if (fstat(fd.get(), &info) != 0) throw FailureFromErrno(errno, "Cannot inspect", resolved);
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (true) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw FailureFromErrno(errno, "Cannot read", resolved);
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  void ReplaceWholeFile(std::string_view path, std::string_view bytes) override {
    const std::string resolved = ResolvePath(path);
    RequireWritableTarget(resolved);
    // The content goes to a temporary file that is renamed over the target, so a failure leaves
    // the old content whole.
    posix::ReplaceByRename(
        resolved, ModeForNewContent(resolved),
        [&](int fd, const std::string& temporary) { posix::WriteAll(fd, bytes, temporary); });
  }

  void AppendToFile(std::string_view path, std::string_view bytes) override {
    const std::string resolved = ResolvePath(path);
    RequireWritableTarget(resolved);
    // Unlike ReplaceWholeFile, this writes in place. O_APPEND puts each write at the current end,
    // and O_CREAT makes a missing file with 0666 less the umask.
    UniqueFd fd(::open(resolved.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) throw FailureFromErrno(errno, "Cannot open", resolved);
    posix::WriteAll(fd.get(), bytes, resolved);
    if (!fd.Close()) throw FailureFromErrno(errno, "Cannot close", resolved);
  }

  std::unique_ptr<File> OpenFile(std::string_view path, OpenMode mode) override {
    const std::string resolved = ResolvePath(path);
    const bool writable = mode == OpenMode::kReadWrite;
    // This is checked by mode bits before open, because the superuser's open would succeed on a
    // file with no write bits. Read-only opens skip the check.
    if (writable && posix::IsReadOnlyFile(resolved)) {
      throw Failure(err::kPermissionDenied, kSource, "'" + resolved + "' is read-only");
    }
    UniqueFd fd(::open(resolved.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (!fd.valid()) throw FailureFromErrno(errno, "Cannot open", resolved);
    // A read-only open of a folder succeeds, so the opened object is checked afterwards.
    RequireRegular(fd.get(), resolved);
    return posix::MakePosixFile(std::move(fd), resolved, writable);
  }

  std::unique_ptr<File> CreateFile(std::string_view path) override {
    const std::string resolved = ResolvePath(path);
    RequireWritableTarget(resolved);
    // O_TRUNC empties an existing file in place, with no rename step.
    UniqueFd fd(::open(resolved.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) throw FailureFromErrno(errno, "Cannot create", resolved);
    return posix::MakePosixFile(std::move(fd), resolved, true);
  }

  void CopyFileReplacing(std::string_view source, std::string_view target) override {
    const std::string from = ResolvePath(source);
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) throw FailureFromErrno(errno, "Cannot open", from);
    // The source is opened and checked before the target is looked at, so a bad source leaves the
    // target untouched.
    RequireRegular(in.get(), from);
    const std::string to = ResolvePath(target);
    RequireWritableTarget(to);
    struct stat info;
    if (fstat(in.get(), &info) != 0) throw FailureFromErrno(errno, "Cannot inspect", from);
    // The target takes the source's permission bits. Reading happens inside the fill, so a read
    // failure discards the temporary file and leaves the target as it was.
    posix::ReplaceByRename(to, info.st_mode & 07777, [&](int out, const std::string& temporary) {
      char buffer[65536];
      while (true) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0) {
          if (errno == EINTR) continue;
          throw FailureFromErrno(errno, "Cannot read", from);
        }
        if (got == 0) break;
        posix::WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), temporary);
      }
    });
  }

  void RemoveFile(std::string_view path) override {
    const std::string resolved = ResolvePath(path);
    // unlink needs write permission only on the folder, so without this check a file with no write
    // bits would still be removed.
    if (posix::IsReadOnlyFile(resolved)) {
      throw Failure(err::kPermissionDenied, kSource, "'" + resolved + "' is read-only");
    }
    if (::unlink(resolved.c_str()) != 0) throw FailureFromErrno(errno, "Cannot remove", resolved);
  }

  std::vector<std::string> ListFiles(std::string_view folder) override {
    const std::string resolved = ResolvePath(folder);
    FolderStream stream(::opendir(resolved.c_str()));
    if (!stream) throw FailureFromErrno(errno, "Cannot list", resolved);
    std::vector<std::string> names;
    while (true) {
      // readdir returns null both at the end and on error. errno is cleared before each call so
      // that the two can be told apart.
      errno = 0;
      const struct dirent* entry = ::readdir(stream.get());
      if (entry == nullptr) {
        if (errno != 0) throw FailureFromErrno(errno, "Cannot list", resolved);
        break;
      }
      struct stat info;
      // AT_SYMLINK_NOFOLLOW leaves out symbolic links even when they point to files. "." and ".."
      // and other folders are dropped, and so are entries that fail fstatat. Dot-files stay in,
      // and the order is readdir's, unsorted.
      if (::fstatat(::dirfd(stream.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode)) {
        names.emplace_back(entry->d_name);
      }
    }
    return names;
  }

  std::optional<FileTimes> GetFileTimes(std::string_view path) override {
    const std::string resolved = ResolvePath(path);
    struct statx info;
    if (::statx(AT_FDCWD, resolved.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
      return std::nullopt;
    }
    FileTimes times;
    // A birth time is reported only by some file systems; without one, creation keeps its default.
    if ((info.stx_mask & STATX_BTIME) != 0) {
      times.creation = FileTimeFromUnix(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    }
    times.last_access = FileTimeFromUnix(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
    times.last_write = FileTimeFromUnix(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    // Keeps the part of the nanoseconds below 100. For tv_nsec 123456789 this is 89.
    times.last_write_below_tick_ns = static_cast<std::int32_t>(info.stx_mtime.tv_nsec % 100);
    return times;
  }

  bool SetFileTimes(std::string_view path, const FileTimes& times) override {
    // POSIX cannot set a birth time; the last-access time stays as it is.
    const std::string resolved = ResolvePath(path);
    std::int64_t seconds = 0, nanoseconds = 0;
    FileTimeToUnix(times.last_write, seconds, nanoseconds);
    struct timespec both[2];
    both[0].tv_sec = 0;
    // UTIME_OMIT in the first entry leaves the last-access time unchanged. Only the second entry,
    // the modification time, is set.
    both[0].tv_nsec = UTIME_OMIT;
    both[1].tv_sec = static_cast<time_t>(seconds);
    // The kept part below 100 ns is added back. If FileTimeToUnix gives 123456700 and the kept
    // part is 89, the time is set to 123456789. Creation and last_access in times are not used.
    both[1].tv_nsec = static_cast<long>(nanoseconds + times.last_write_below_tick_ns % 100);
    // Any failure gives false rather than a Failure.
    return ::utimensat(AT_FDCWD, resolved.c_str(), both, 0) == 0;
  }

  std::string CommandLine() override { return command_line_; }

  std::string ProgramFolder() override { return posix::FolderOf(executable_path_); }

  std::string ExecutableName() override {
    const std::string name = ExecutableFileName();
    // Only the last extension is stripped. "tool.bin" gives "tool" and "a.b.c" gives "a.b"; a name
    // with no dot, or only a leading dot such as ".cfg", stays as it is.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  }

  std::string ExecutableFileName() override { return posix::NameOf(executable_path_); }

  std::optional<std::string> FirstEnvironmentEntry() override {
    if (environ == nullptr || environ[0] == nullptr) return std::nullopt;
    return std::string(environ[0]);
  }

  std::optional<std::string> GetVariable(std::string_view name) override {
    // The value is copied at once, because later changes to the environment may invalidate the
    // pointer getenv returns. Names are matched with letter case.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::string ServicePackLogPath() override { return kDefaultServicePackLog; }

  [[noreturn]] void ExitProcess(int status) override {
    // _Exit runs no atexit handlers or static destructors. The C++ streams are therefore flushed
    // by hand, and fflush(nullptr) flushes every C stream.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }

  void WriteStandardError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    // Flushed after each write, so the text is out before a later ExitProcess.
    std::fflush(stderr);
  }

  bool StandardErrorIsTerminal() override { return isatty(STDERR_FILENO) == 1; }

  int MessageBox(std::string_view text, std::string_view title, int flags) override {
    if (const auto answer = posix::AskOnTerminal(text, title, flags)) return *answer;
    // With no terminal answer, the default answer is both printed and returned, so the caller gets
    // what pressing the default button would give.
    const int answer = DefaultAnswer(flags);
    posix::PrintOnStandardError(text, title, flags, answer);
    return answer;
  }

  bool PollCloseRequest() override {
    // The flag is read and cleared, so each request is reported to exactly one poll.
    if (g_close_signal == 0) return false;
    g_close_signal = 0;
    return true;
  }

  std::chrono::system_clock::time_point Now() override { return SystemNow(); }

 private:
  static void RequireRegular(int fd, const std::string& path) {
    struct stat info;
    if (fstat(fd, &info) != 0) throw FailureFromErrno(errno, "Cannot inspect", path);
    // Any kind that is not a regular file, whether folder, device or pipe, is reported with
    // EISDIR.
    if (!S_ISREG(info.st_mode)) throw FailureFromErrno(EISDIR, "Not a file", path);
  }

  std::string command_line_;
  std::string executable_path_;
};

}  // namespace

std::unique_ptr<Env> MakeSystemEnv(int argc, char** argv) {
  // Callers receive the PosixEnv already wrapped in an AutomationEnv and never see it bare. argc
  // and argv are expected to be those of main.
  return std::make_unique<AutomationEnv>(std::make_unique<PosixEnv>(argc, argv));
}

}  // namespace platform
