/*
 * Windows helpers behind the Env's file code: UTF-8/UTF-16 conversion for the wide API calls,
 * mapping of the last system error to a VB number inside a Failure, FILETIME packing, path
 * splitting and a replace-by-move writer. ReplaceByMove draws on most of them: it builds a
 * temporary name from FolderOf and NameOf and holds the file in a UniqueHandle. It lets the caller
 * fill the file, then flushes, closes and moves it over the target. LastError reads GetLastError
 * itself, so it must be called right after the failing call.
 */
#include "platform/windows_io.h"

#include "platform/temporary_name.h"

#include <algorithm>

namespace platform::windows {
namespace {

// Groups system errors into the VB numbers callers test; any code not listed becomes
// kPathFileAccess.
std::int32_t ErrorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return err::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return err::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return err::kPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return err::kDiskFull;
    case ERROR_NOT_READY:
      return err::kDiskNotReady;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return err::kFileExists;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return err::kDeviceIo;
    default:
      return err::kPathFileAccess;
  }
}

}  // namespace

// Two passes: the first call, with no buffer, returns the UTF-16 length, and the second converts
// into a string of exactly that size. Empty input returns early, since the conversion call fails
// on a zero length.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// Same two-pass sizing as Wide, in the other direction.
std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

Failure LastError(std::string_view step, std::string_view path) {
  const DWORD error = GetLastError();
  return Failure(ErrorNumberOf(error), kSource,
                 std::string(step) + " '" + std::string(path) + "' (system error " +
                     std::to_string(error) + ")");
}

// Joins the two halves into one 64-bit tick count; ToFiletime splits it back, so the two
// round-trip.
std::int64_t FromFiletime(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

FILETIME ToFiletime(std::int64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return time;
}

// The handle is marked invalid even when CloseHandle fails, so a later Close or the destructor
// never closes it twice.
bool UniqueHandle::Close() {
  if (!valid()) return true;
  const BOOL closed = CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  return closed != 0;
}

// Either separator counts. For example C:\a\b.txt gives C:\a, C:\b.txt gives C:\, \x gives \, and
// b.txt gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string::npos) return ".";
  if (at == 0 || (at == 2 && path[1] == ':'))
    return path.substr(0, at + 1);  // a root keeps its separator
  return path.substr(0, at);
}

// Returns the text after the last separator; a path without one is its own name, and a path ending
// in a separator has an empty name.
std::string NameOf(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::optional<DWORD> AttributesOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

// No OVERLAPPED is given, so the writes go at the handle's file pointer and consecutive calls
// append; a partial write advances by the bytes actually written.
void WriteAll(HANDLE handle, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr))
      throw LastError("Cannot write", path);
    bytes.remove_prefix(written);
  }
}

// An existing target is checked for the folder and read-only attributes. A missing target passes
// as long as its folder exists; for example C:\missing\x.txt fails with kPathNotFound when
// C:\missing is absent.
void RequireWritableTarget(const std::string& path) {
  if (path.empty()) throw Failure(err::kPathFileAccess, kSource, "The file path is empty");
  if (const auto attributes = AttributesOf(path)) {
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) {
      throw Failure(err::kPathFileAccess, kSource, "'" + path + "' is a folder");
    }
    if (*attributes & FILE_ATTRIBUTE_READONLY) {
      throw Failure(err::kPermissionDenied, kSource, "'" + path + "' is read-only");
    }
  }
  const auto folder = AttributesOf(FolderOf(path));
  if (!folder || !(*folder & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Failure(err::kPathNotFound, kSource, "Folder not found: '" + FolderOf(path) + "'");
  }
}

void ReplaceByMove(const std::string& target,
                   const std::function<void(HANDLE out, const std::string& temporary)>& fill) {
  // The temporary file lies in the target's folder and its name is built from the process id and
  // tick count. A root folder already ends in a separator, hence the conditional backslash.
  const std::string temporary =
      FolderOf(target) + (FolderOf(target).ends_with("\\") ? "" : "\\") +
      TemporaryNameFor(NameOf(target), std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(GetTickCount64()));
  const std::wstring wide_temporary = Wide(temporary);
  // CREATE_NEW fails rather than overwrite an existing file of that name, and share mode 0 keeps
  // other openers out while the file is filled.
  UniqueHandle out(CreateFileW(wide_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) throw LastError("Cannot create a file beside", target);
  try {
    fill(out.get(), temporary);
    // Flush and close come before the move, so the data is on disk and no handle holds the
    // temporary file when it replaces the target.
    if (!FlushFileBuffers(out.get())) throw LastError("Cannot flush", temporary);
    if (!out.Close()) throw LastError("Cannot close", temporary);
    if (!MoveFileExW(wide_temporary.c_str(), Wide(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw LastError("Cannot replace", target);
    }
  } catch (...) {
    out.Close();
    DeleteFileW(wide_temporary.c_str());
    throw;
  }
}

}  // namespace platform::windows
