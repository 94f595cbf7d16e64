/*
 * Wraps POSIX calls for the platform layer: errno values become Failure objects that carry a
 * program error number and a message naming the step and the path, and UniqueFd owns a descriptor
 * and closes it once. ResolveCaseInsensitive maps a path onto existing entries whose names differ
 * only in case. It walks one component at a time and lists a folder only when the exact spelling
 * is missing. A file is replaced through CreateTemporaryBeside, then WriteAll, then
 * CommitTemporary, with DiscardTemporary on any failure. The temporary lives in the target's
 * folder, so the final rename stays within one file system.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_time.h"
#include "platform/posix_io.h"
#include "platform/temporary_name.h"
#include "platform/windows1252.h"

namespace platform::posix {
namespace {

// Source name attached to every Failure built here.
constexpr const char* kSource = "FileSystem";

// Lists the names of a folder; empty when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder means the current one; closedir runs when the handle leaves scope, on every
  // return.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // The self and parent entries are left out, so callers match only real names.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat is used, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

// A path that resolution gives back unchanged when it exists as spelled:
// not empty and without an empty component, which resolution drops.
bool KeptByResolution(std::string_view path) {
  // For example, "a//b" resolves to "a/b", so it is not kept and goes through the component walk;
  // an empty path is not kept either.
  return !path.empty() && path.find("//") == std::string_view::npos;
}

// Adds a separator only when the prefix lacks one: "/" and "x" give "/x", and "" and "x" give "x".
std::string Joined(const std::string& prefix, std::string_view name) {
  if (prefix.empty()) return std::string(name);
  if (prefix.back() == '/') return prefix + std::string(name);
  return prefix + "/" + std::string(name);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Guards self-move, which would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    // The descriptor held so far is closed before this one takes over the other's, which is left
    // at -1.
    Close();
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  Close();
}

int UniqueFd::Release() {
  const int fd = fd_;
  // Ownership passes to the caller, so the destructor then closes nothing.
  fd_ = -1;
  return fd;
}

bool UniqueFd::Close() {
  // Holding nothing counts as success.
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // Reset even when close fails, so a later Close or the destructor never closes the same number
  // again.
  fd_ = -1;
  return result == 0;
}

std::int32_t ErrorNumberOf(int error) {
  // Any errno not listed falls to kPathFileAccess; a missing file and a missing folder on the way
  // map to different numbers.
  switch (error) {
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskFull;
    case EIO:
      return err::kDeviceIo;
    case EEXIST:
      return err::kFileExists;
    default:
      return err::kPathFileAccess;
  }
}

// The message is the step, the quoted path and then strerror's text for the error, as in Cannot
// write 'a.txt': followed by that text.
Failure FailureFromErrno(int error, std::string_view step, std::string_view path) {
  return Failure(ErrorNumberOf(error), kSource,
                 std::string(step) + " '" + std::string(path) + "': " + std::strerror(error));
}

std::optional<struct stat> StatAsGiven(std::string_view path) {
  // Paths that resolution would rewrite are reported as missing, not as the entry they reach.
  if (!KeptByResolution(path)) return std::nullopt;
  struct stat info;
  // Unlike Exists, stat follows symbolic links, so the stamp describes the link's target.
  if (::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;
  return info;
}

FileStamp StampOf(const struct stat& info) {
  // Combines the size, the modification time with its nanoseconds and the inode number into one
  // stamp.
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                   static_cast<std::uint64_t>(info.st_ino)};
}

std::string ResolveCaseInsensitive(std::string_view path) {
  // The system walks a path only through components that exist as spelled,
  // so a path that exists as given is its own resolution.
  if (KeptByResolution(path) && Exists(std::string(path))) return std::string(path);
  std::string resolved;
  std::size_t start = 0;
  // An absolute path keeps its root; a relative one is resolved against the current folder, which
  // NamesIn lists for an empty prefix.
  if (!path.empty() && path.front() == '/') {
    resolved = "/";
    start = 1;
  }
  bool searching = true;  // false once a component does not exist
  // The loop also runs with start equal to the size, which yields an empty last name and ends
  // there.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view name = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Empty names from doubled separators are dropped. "." and ".." are copied as spelled, and so
    // is everything after the first missing component, since there is nothing left to list.
    if (name.empty() || name == "." || name == ".." || !searching) {
      resolved = name.empty() ? resolved : Joined(resolved, name);
    } else {
      std::string exact = Joined(resolved, name);
      // The folder is listed only when the exact spelling does not exist.
      if (!Exists(exact)) {
        std::vector<std::string> names = NamesIn(resolved);
        // Sorting makes the choice among several names differing only in case independent of
        // directory order: the first in byte order wins, so "README" beats "readme".
        std::sort(names.begin(), names.end());
        const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
          return EqualsIgnoringCase(n, name);
        });
        if (match != names.end()) {
          exact = Joined(resolved, *match);
        } else {
          // With no match, this component and the rest stay as given: "/Data/NEW.txt" with an
          // existing "/data" gives "/data/NEW.txt".
          searching = false;
        }
      }
      resolved = std::move(exact);
    }
    if (slash == std::string_view::npos) break;
    // For "a/", the '/' is added here, and the next pass reads the empty name after it and stops.
    if (slash + 1 == path.size()) resolved += '/';  // keep a trailing separator
    start = slash + 1;
  }
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A bare name lives in the current folder, and "/x" lives in the root.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // Without a separator the whole path is the name; "a/" gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  // Only a regular file with no write bit for owner, group or others counts; a missing file or a
  // folder is not read-only.
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void WriteAll(int fd, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, and the loop sends the rest.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // An interrupted write is retried, not reported.
      if (errno == EINTR) continue;
      throw FailureFromErrno(errno, "Cannot write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

TemporaryFile CreateTemporaryBeside(const std::string& target, unsigned mode) {
  const std::string folder = FolderOf(target);
  struct stat info;
  // Any stat failure is reported as a missing folder, so the error number is kPathNotFound
  // whatever the cause.
  if (stat(folder.c_str(), &info) != 0) throw FailureFromErrno(ENOTDIR, "Folder not found", folder);
  if (!S_ISDIR(info.st_mode)) throw FailureFromErrno(ENOTDIR, "Not a folder", folder);
  const std::size_t slash = target.rfind('/');
  // The prefix keeps the target's folder with its separator, so the temporary is named beside the
  // target.
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Unique enough with O_EXCL: process id, clock and attempt number.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The name has the form ".<target>.tmp-<pid>-<clock>-<attempt>", which IsTemporaryNameFor
    // recognizes, so a leftover can be removed later.
    std::string path =
        prefix + TemporaryNameFor(NameOf(target), std::to_string(getpid()) + "-" +
                                                      std::to_string(stamp % 1000000007) + "-" +
                                                      std::to_string(attempt));
    // O_EXCL fails with EEXIST instead of opening an existing file. The umask reduces 0666, which
    // is why the exact mode is set afterwards with fchmod.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      TemporaryFile temporary{UniqueFd(fd), std::move(path)};
      if (fchmod(fd, mode) != 0) {
        // errno and the path are saved first, because DiscardTemporary closes the file, unlinks it
        // and clears the path.
        const int error = errno;
        const std::string failed = temporary.path;
        DiscardTemporary(temporary);
        throw FailureFromErrno(error, "Cannot set the permissions of", failed);
      }
      return temporary;
    }
    // Only a name clash tries again; any other error ends the attempt.
    if (errno != EEXIST) throw FailureFromErrno(errno, "Cannot create a file in", folder);
  }
  // All 100 names were taken.
  throw FailureFromErrno(EEXIST, "Cannot create a temporary file in", folder);
}

void CommitTemporary(TemporaryFile& temporary, const std::string& target) {
  // The data is flushed before the rename, so the target's content is already on disk once it
  // takes the new name.
  if (fsync(temporary.fd.get()) != 0) throw FailureFromErrno(errno, "Cannot flush", temporary.path);
  // A close error is reported because it can reveal a write that did not complete.
  if (!temporary.fd.Close()) throw FailureFromErrno(errno, "Cannot close", temporary.path);
  // rename replaces the target in one step. On failure the path is still set, so DiscardTemporary
  // can remove the temporary.
  if (std::rename(temporary.path.c_str(), target.c_str()) != 0) {
    throw FailureFromErrno(errno, "Cannot replace", target);
  }
  // The temporary's name no longer exists; clearing it keeps DiscardTemporary from unlinking
  // anything.
  temporary.path.clear();
  // Make the rename itself durable; a failure here loses nothing written.
  UniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) fsync(folder.get());
}

void DiscardTemporary(TemporaryFile& temporary) noexcept {
  // Errors from close and unlink are ignored, since the function is noexcept and runs on failure
  // paths.
  temporary.fd.Close();
  if (!temporary.path.empty()) ::unlink(temporary.path.c_str());
  temporary.path.clear();
}

}  // namespace platform::posix
