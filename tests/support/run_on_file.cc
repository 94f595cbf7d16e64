/*
 * Finds programs by walking the PATH and runs them with their standard output and error captured
 * into files of a temporary folder, which are read back as text once the program has ended.
 * RunOnFile builds the argument list around a bare file name and runs in that file's folder.
 * RunFromPath looks the program up and runs it through RunProcess, except in a Windows build under
 * Wine with a program that is not an .exe. That case goes to RunLinuxProgram, which converts each
 * path to its Linux form, runs the program through the Linux sh and polls for a status file the
 * shell writes last.
 */
#include "support/run_on_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/utf8_path.h"
#include "support/process_run.h"
#include "support/temp_folder.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// On Windows the PATH is split at ';' and each name is tried first with ".exe", then as given;
// elsewhere it is split at ':' and each name is tried only as given.
constexpr char kPathListSeparator = ';';
constexpr const char* kSuffixes[] = {".exe", ""};
#else
constexpr char kPathListSeparator = ':';
constexpr const char* kSuffixes[] = {""};
#endif

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef _WIN32
// Under Wine: the Linux path of a Windows path.
std::optional<std::string> LinuxPathOf(const fs::path& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  // The converter is looked up by name at run time, so the same binary also runs on plain Windows,
  // where the lookup fails and nullopt comes back.
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return std::nullopt;
  // The path is made absolute first so the Linux form does not depend on a working folder; the
  // returned buffer is copied and then freed on the process heap.
  char* linux_path = convert(fs::absolute(path).c_str());
  if (linux_path == nullptr) return std::nullopt;
  std::string result(linux_path);
  HeapFree(GetProcessHeap(), 0, linux_path);
  return result;
}

// Wine starts a Linux program detached from the process handle it returns:
// waiting on that handle returns at once and no exit status comes back. So
// the program runs under the Linux shell, which writes its output files and,
// last, a status file that the test waits for.
FoundProgramRun RunLinuxProgram(const fs::path& program, const std::vector<std::string>& arguments,
                                const fs::path& working_folder, const TempFolder& folder) {
  FoundProgramRun run;
  const std::optional<fs::path> shell = FindInPath("sh");
  const auto out = LinuxPathOf(folder / "output.txt");
  const auto err = LinuxPathOf(folder / "errors.txt");
  const auto status = LinuxPathOf(folder / "status.txt");
  const auto linux_program = LinuxPathOf(program);
  // If sh is not in the PATH or any path cannot be converted, the run comes back with status -1
  // and empty output and errors.
  if (!shell || !out || !err || !status || !linux_program) return run;
  // $0 is "sh", $1 to $3 are the output, error and status paths, and shift 3 leaves "$@" as the
  // program and its arguments. The exit code is written to status.txt.part and then renamed, so
  // status.txt appears only once it is complete and the output files are closed.
  std::vector<std::string> words{"-c",
                                 "o=$1 e=$2 s=$3; shift 3; \"$@\" >\"$o\" 2>\"$e\"; echo $? "
                                 ">\"$s.part\"; mv \"$s.part\" \"$s\"",
                                 "sh",
                                 *out,
                                 *err,
                                 *status,
                                 *linux_program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  options.working_folder = working_folder;
  RunProcess(*shell, words, options);
  // RunProcess's result is not used because under Wine it carries no exit status; the status file
  // is polled every 5 ms for up to ten minutes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!fs::exists(folder / "status.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // On timeout the status stays -1 and nothing is read.
  if (!fs::exists(folder / "status.txt")) return run;
  // atoi reads the leading number and stops at the newline that echo wrote after it.
  run.status = std::atoi(Slurp(folder / "status.txt").c_str());
  run.output = Slurp(folder / "output.txt");
  run.errors = Slurp(folder / "errors.txt");
  return run;
}
#endif

}  // namespace

std::optional<fs::path> FindInPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view folders(path);
  // Example "/usr/bin:/bin": end is 8, "/usr/bin" is taken and remove_prefix(9) leaves "/bin";
  // find then gives npos, end becomes 4, and min(5, 4) empties the view. Empty entries such as the
  // middle of "a::b" are skipped and do not mean the current folder.
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(kPathListSeparator), folders.size());
    const std::string folder(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (folder.empty()) continue;
    for (const char* suffix : kSuffixes) {
      const fs::path candidate = fs::path(folder) / (std::string(name) + suffix);
      std::error_code error;
      // The error_code overload makes an unreadable candidate count as absent instead of throwing;
      // the first match in PATH order wins.
      if (fs::is_regular_file(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<FoundProgramRun> RunFromPath(std::string_view name,
                                           const std::vector<std::string>& arguments,
                                           const fs::path& working_folder) {
  const std::optional<fs::path> program = FindInPath(name);
  if (!program) return std::nullopt;
  // The temporary folder lives until the return, so the capture files are read before it is
  // removed with them.
  const TempFolder folder("orlix-run-from-path");
#ifdef _WIN32
  // An .exe found under Wine is a Windows program and takes the ordinary RunProcess route below.
  if (RunningUnderWine() && program->extension() != ".exe") {
    return RunLinuxProgram(*program, arguments, working_folder, folder);
  }
#endif
  ProcessOptions options;
  options.working_folder = working_folder;
  options.output_file = folder / "output.txt";
  options.error_file = folder / "errors.txt";
  FoundProgramRun run;
  run.status = RunProcess(*program, arguments, options);
  run.output = Slurp(options.output_file);
  run.errors = Slurp(options.error_file);
  return run;
}

std::optional<FoundProgramRun> RunOnFile(std::string_view name,
                                         const std::vector<std::string>& before,
                                         const fs::path& file,
                                         const std::vector<std::string>& after) {
  std::vector<std::string> arguments = before;
  // Only the file name is passed, and the program runs in the file's folder, so a Linux program
  // never has to open a Windows path.
  arguments.push_back(platform::Utf8Of(file.filename()));
  arguments.insert(arguments.end(), after.begin(), after.end());
  return RunFromPath(name, arguments, fs::absolute(file).parent_path());
}

bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Only Wine's ntdll exports wine_get_version, so finding it tells Wine from Windows.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace testsupport
