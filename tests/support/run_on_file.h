#pragma once
// Programs of the system run by the tests: mdbtools (mdb-export, mdb-tables,
// mdb-schema, mdb-prop), Debian's independent .mdb reader, and Python for a
// generator. The same on Linux and on the Windows build: the programs are
// looked up in the PATH, so the Windows tests under Wine reach the Linux
// programs through Z:\usr\bin, which scripts/wine-session puts on Wine's
// path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Where the program `name` is in the PATH (on Windows also `name.exe`);
// nullopt when it is in none of its folders.
std::optional<std::filesystem::path> FindInPath(std::string_view name);

struct FoundProgramRun {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the program `name` found in the PATH with the arguments in the
// working folder and waits for it; nullopt when it is not found.
std::optional<FoundProgramRun> RunFromPath(std::string_view name,
                                           const std::vector<std::string>& arguments,
                                           const std::filesystem::path& working_folder);

// `name before... FILE after...` run in FILE's folder with FILE named
// without its folder, so that a Linux program started from a Windows test
// gets a name it can open; nullopt when the program is not found.
std::optional<FoundProgramRun> RunOnFile(std::string_view name,
                                         const std::vector<std::string>& before,
                                         const std::filesystem::path& file,
                                         const std::vector<std::string>& after = {});

// True in a Windows build running under Wine, where the Linux programs are
// at hand (and expected) as on Linux.
bool RunningUnderWine();

}  // namespace testsupport
