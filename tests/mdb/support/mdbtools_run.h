#pragma once
// Running mdbtools' mdb-tables and mdb-schema on a file image written to a
// real temporary file; nullopt when mdbtools is not installed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace mdbtest {

inline bool MdbToolsAvailable() {
  return std::system("mdb-tables --version > /dev/null 2>&1") == 0;
}

// The standard output of `command FILE` (stderr dropped), FILE holding image.
inline std::optional<std::string> RunMdbTool(const std::string& command, const std::string& image) {
  if (!MdbToolsAvailable()) return std::nullopt;
  const testsupport::TempFolder folder("orlix-mdbtools");
  const auto path = folder / "image.mdb";
  std::ofstream(path, std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  std::string output;
  const std::string line = command + " '" + path.string() + "' 2>/dev/null";
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

}  // namespace mdbtest
