#pragma once
// File-system building blocks of the Windows Env: UTF-8 and UTF-16 texts, an
// owned handle, the system-error-to-VB-number mapping, file times and the
// write-beside-then-move step. Only *_windows.cc files include this.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform::windows {

inline constexpr const char* kSource = "FileSystem";
// Database files are opened as Jet opens them: others may read, write and
// rename or replace them meanwhile (the HMI reads the OCX database while a
// run copies over it).
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The failure of the last system call, with its VB number.
Failure LastError(std::string_view step, std::string_view path);

std::int64_t FromFiletime(const FILETIME& time);
FILETIME ToFiletime(std::int64_t ticks);

// Closes the handle when it goes out of scope.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now; false when the close failed.
  bool Close();

 private:
  HANDLE handle_;
};

// The folder of a path (a root keeps its separator; "." without one) and
// its last component.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
std::optional<DWORD> AttributesOf(const std::string& path);

void WriteAll(HANDLE handle, std::string_view bytes, const std::string& path);

// Refuses a folder, a read-only file and a missing folder as a write target.
void RequireWritableTarget(const std::string& path);

// Fills a temporary file beside the target, flushes it and moves it over the
// target in one step; on failure the temporary file is deleted.
void ReplaceByMove(const std::string& target,
                   const std::function<void(HANDLE out, const std::string& temporary)>& fill);

}  // namespace platform::windows
