// The Env of Windows. Paths are UTF-8 here and UTF-16 for the system; the
// file system itself ignores letter case, so paths are used as given.
//
// Message boxes: the native modal box (MessageBoxW) asks the user.
// Close requests: console close, logoff and shutdown events (and Ctrl+C,
// Ctrl+Break), and WM_CLOSE and the session-end messages to the program's
// hidden top-level window, become the close request that the next poll
// takes; the console and the window wait for the program's decision.
//
// The automation variables (ORLIXCFG_*) are handled around this Env, by
// AutomationEnv, as on every platform.

#include "platform/automation_env.h"
#include "platform/env.h"
#include "platform/file_time.h"
#include "platform/message_box_rules.h"
#include "platform/system_clock.h"
#include "platform/windows_close_requests.h"
#include "platform/windows_file.h"
#include "platform/windows_io.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// env.h names two methods like these Win32 macros.
#undef MessageBox
#undef CreateFile

#include <cstdio>
#include <iostream>
#include <vector>

namespace platform {
namespace {

using namespace windows;

// ServicePackLogPath returns this fixed path as it is, whatever folder the program runs from.
constexpr const char* kDefaultServicePackLog = "C:\\VelmorServicePack.log";

// The raw command-line text after the program's own path (quoted or not).
std::string ArgumentsOf(std::wstring_view line) {
  // Example: for "\"C:\\a b\\p.exe\"  -x y" the closing quote ends the program path, the spaces
  // are skipped, and "-x y" remains. An unquoted path ends at the first space or tab. A quote that
  // never closes consumes the whole line and leaves an empty text.
  std::size_t at = 0;
  if (!line.empty() && line.front() == L'"') {
    const std::size_t closing = line.find(L'"', 1);
    at = closing == std::wstring_view::npos ? line.size() : closing + 1;
  } else {
    while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return Narrow(line.substr(at));
}

// Closes a FindFirstFileW search when it goes out of scope.
class FileSearch {
 public:
  // The first entry lands in `first`. On failure the handle is INVALID_HANDLE_VALUE, and the
  // caller must read GetLastError before any other call changes it.
  FileSearch(const std::wstring& pattern, WIN32_FIND_DATAW& first)
      : handle_(FindFirstFileW(pattern.c_str(), &first)) {}
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch() {
    // An invalid handle must not reach FindClose, so a failed search closes nothing.
    if (valid()) FindClose(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& entry) { return FindNextFileW(handle_, &entry) != 0; }

 private:
  HANDLE handle_;
};

// The console handler is installed as soon as an Env exists. The hidden window waits for the first
// PollCloseRequest, so tools that never poll get no window.
class WindowsEnv : public Env {
 public:
  WindowsEnv() { ListenForConsoleCloseRequests(); }

  char PathSeparator() const override { return '\\'; }
  std::string ResolvePath(std::string_view path) override { return std::string(path); }

  // A missing path gives false, and so does a folder or a hidden or system file, even though those
  // can be opened.
  bool IsOrdinaryFile(std::string_view path) override {
    const auto attributes = AttributesOf(std::string(path));
    if (!attributes) return false;
    return (*attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
  }

  std::optional<FileStamp> Stat(std::string_view path) override {
    // Asking only for attributes, with every sharing mode, lets this succeed on a file that
    // another handle holds open for writing or deletion.
    UniqueHandle handle(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    // The size and the file index each come in two 32-bit halves; high 1 and low 0 make
    // 4294967296.
    return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     FromFiletime(info.ftLastWriteTime),
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }

  std::optional<std::string> ReadWholeFile(std::string_view path) override {
    const std::string name(path);
    const auto attributes = AttributesOf(name);
    // An empty name, an unknown path and a folder all count as "no file" rather than as errors.
    if (name.empty() || !attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    UniqueHandle in(CreateFileW(Wide(name).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid()) {
      // GetLastError is read right after CreateFileW fails. Only a missing file or folder maps to
      // nullopt; other failures, such as sharing or access, throw.
      if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
        return std::nullopt;
      throw LastError("Cannot open", name);
    }
    std::string bytes;
    std::vector<char> buffer(65536);
    while (true) {
      DWORD got = 0;
      if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        throw LastError("Cannot read", name);
      }
      // ReadFile reporting zero bytes without failing marks the end of the file; until then the 64
      // KiB chunks are appended.
      if (got == 0) break;
      bytes.append(buffer.data(), got);
    }
    return bytes;
  }

  void ReplaceWholeFile(std::string_view path, std::string_view bytes) override {
    const std::string target(path);
    RequireWritableTarget(target);
    // The lambda gets the handle and name of the temporary file that ReplaceByMove fills, so a
    // write failure is reported under the temporary name.
    ReplaceByMove(
        target, [&](HANDLE out, const std::string& temporary) { WriteAll(out, bytes, temporary); });
  }

  void AppendToFile(std::string_view path, std::string_view bytes) override {
    const std::string target(path);
    RequireWritableTarget(target);
    // OPEN_ALWAYS creates a missing file, and FILE_APPEND_DATA puts each write at the current end
    // of the file.
    UniqueHandle out(CreateFileW(Wide(target).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) throw LastError("Cannot open", target);
    WriteAll(out.get(), bytes, target);
    // The close is checked because its failure can still mean lost data.
    if (!out.Close()) throw LastError("Cannot close", target);
  }

  std::unique_ptr<File> OpenFile(std::string_view path, OpenMode mode) override {
    const std::string name(path);
    const bool writable = mode == OpenMode::kReadWrite;
    // Refused by the attribute itself, also where the system would let an
    // administrator write (Wine run as root).
    if (const auto attributes = AttributesOf(name);
        writable && attributes && (*attributes & FILE_ATTRIBUTE_READONLY)) {
      throw Failure(err::kPermissionDenied, kSource, "'" + name + "' is read-only");
    }
    UniqueHandle handle(
        CreateFileW(Wide(name).c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) throw LastError("Cannot open", name);
    return MakeWindowsFile(std::move(handle), name, writable);
  }

  std::unique_ptr<File> CreateFile(std::string_view path) override {
    const std::string name(path);
    RequireWritableTarget(name);
    // CREATE_ALWAYS empties an existing file, so whatever it held is lost once this succeeds.
    UniqueHandle handle(CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) throw LastError("Cannot create", name);
    return MakeWindowsFile(std::move(handle), name, true);
  }

  void CopyFileReplacing(std::string_view source, std::string_view target) override {
    const std::string from(source);
    // The source is opened before the target is checked or any temporary exists, so a missing
    // source leaves the target untouched.
    UniqueHandle in(CreateFileW(Wide(from).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid()) throw LastError("Cannot open", from);
    const std::string to(target);
    RequireWritableTarget(to);
    ReplaceByMove(to, [&](HANDLE out, const std::string& temporary) {
      std::vector<char> buffer(65536);
      while (true) {
        DWORD got = 0;
        if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
          throw LastError("Cannot read", from);
        }
        if (got == 0) break;
        // Streams in 64 KiB chunks, so the copy never holds the whole source in memory.
        WriteAll(out, std::string_view(buffer.data(), got), temporary);
      }
    });
  }

  void RemoveFile(std::string_view path) override {
    if (!DeleteFileW(Wide(path).c_str())) throw LastError("Cannot remove", path);
  }

  std::vector<std::string> ListFiles(std::string_view folder) override {
    const std::string name(folder);
    // Example: "C:\\data" becomes "C:\\data\\*" and "C:\\" becomes "C:\\*". Without the added
    // backslash the search would match names beside the folder instead of inside it.
    const std::string pattern = name + (name.ends_with("\\") ? "" : "\\") + "*";
    WIN32_FIND_DATAW entry;
    FileSearch search(Wide(pattern), entry);
    if (!search.valid()) {
      // ERROR_FILE_NOT_FOUND here means the folder exists but holds no entry at all. A missing
      // folder reports another code and throws.
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};  // no entry at all
      throw LastError("Cannot list", name);
    }
    std::vector<std::string> names;
    do {
      // Only folders are skipped; hidden and system files are listed.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        names.push_back(Narrow(entry.cFileName));
    } while (search.Next(entry));
    // FindNextFileW failing ends the loop either way. Only ERROR_NO_MORE_FILES means the listing
    // is complete.
    if (GetLastError() != ERROR_NO_MORE_FILES) throw LastError("Cannot list", name);
    return names;
  }

  std::optional<FileTimes> GetFileTimes(std::string_view path) override {
    UniqueHandle handle(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return std::nullopt;
    FILETIME creation, access, write;
    if (!GetFileTime(handle.get(), &creation, &access, &write)) return std::nullopt;
    return FileTimes{FromFiletime(creation), FromFiletime(access), FromFiletime(write)};
  }

  bool SetFileTimes(std::string_view path, const FileTimes& times) override {
    UniqueHandle handle(CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return false;
    const FILETIME creation = ToFiletime(times.creation);
    const FILETIME write = ToFiletime(times.last_write);
    // A creation time of 0 passes nullptr and leaves that time as it is; the access time is never
    // changed.
    return SetFileTime(handle.get(), times.creation != 0 ? &creation : nullptr, nullptr, &write) !=
           0;
  }

  std::string CommandLine() override { return ArgumentsOf(GetCommandLineW()); }

  std::string ProgramFolder() override { return FolderOf(ModulePath()); }

  std::string ExecutableName() override {
    const std::string name = ExecutableFileName();
    const std::size_t dot = name.rfind('.');
    // Only the last extension is cut: "tool.exe" gives "tool". A dot at position 0 is kept, so
    // ".exe" stays ".exe".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  }

  std::string ExecutableFileName() override { return NameOf(ModulePath()); }

  std::optional<std::string> FirstEnvironmentEntry() override {
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return std::nullopt;
    std::optional<std::string> first;
    // The block is a run of null-terminated entries, so Narrow stops at the first null and yields
    // the first entry. An empty block yields nullopt.
    if (*block != L'\0') first = Narrow(block);
    FreeEnvironmentStringsW(block);
    return first;
  }

  std::optional<std::string> GetVariable(std::string_view name) override {
    const std::wstring wide_name = Wide(name);
    // Asked with no buffer, the call returns the size including the terminating null, and 0 when
    // the variable is missing. For "abc" that is 4, the second call returns 3, and the resize
    // drops the null.
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
    value.resize(got);
    return Narrow(value);
  }

  std::string ServicePackLogPath() override { return kDefaultServicePackLog; }

  // The bytes as given, as on POSIX: no LF turned into CR LF on the way.
  void WriteStandardError(std::string_view text) override {
    // Flushing C stdio first keeps text written earlier through stderr ahead of these bytes.
    std::fflush(stderr);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // A console handle has a console mode; a file or a pipe has none.
  bool StandardErrorIsTerminal() override {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode) != 0;
  }

  [[noreturn]] void ExitProcess(int status) override {
    // Every stream is flushed first, so buffered output is written before ::ExitProcess ends the
    // process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(status));
  }

  int MessageBox(std::string_view text, std::string_view title, int flags) override {
    // MB_TASKMODAL blocks this thread's windows without an owner window, and MB_SETFOREGROUND
    // brings the box to the front. MessageBoxW returns 0 when it cannot show the box, and
    // DefaultAnswer(flags) then stands in for the user.
    const int answer = MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(),
                                   static_cast<UINT>(flags) | MB_TASKMODAL | MB_SETFOREGROUND);
    return answer == 0 ? DefaultAnswer(flags) : answer;
  }

  bool PollCloseRequest() override {
    // The first poll starts the window thread. Later calls pass through the once flag without
    // effect.
    ListenForWindowCloseRequests();
    return TakeCloseRequest();
  }

  std::chrono::system_clock::time_point Now() override { return SystemNow(); }

 private:
  static std::string ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
      const DWORD length =
          GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      // GetModuleFileNameW returns the full buffer size when it had to cut the path. So the buffer
      // doubles from MAX_PATH (260, then 520, and so on) until the length fits below it.
      if (length < buffer.size()) {
        buffer.resize(length);
        return Narrow(buffer);
      }
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

// The command-line arguments are not used here. The WindowsEnv is wrapped in AutomationEnv, which
// handles the ORLIXCFG_* variables.
std::unique_ptr<Env> MakeSystemEnv(int, char**) {
  return std::make_unique<AutomationEnv>(std::make_unique<WindowsEnv>());
}

}  // namespace platform
