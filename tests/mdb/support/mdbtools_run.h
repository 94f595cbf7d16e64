#pragma once
// Running mdbtools' mdb-tables and mdb-schema on a file image written to a
// real temporary file; nullopt when mdbtools is not installed.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/process_run.h"
#include "support/run_on_file.h"
#include "support/temp_folder.h"

namespace mdbtest {

inline bool MdbToolsAvailable() {
  return testsupport::FindInPath("mdb-tables").has_value();
}

// The standard output of `command FILE` (stderr dropped), FILE holding image;
// `command` is the program and its options, separated by blanks.
inline std::optional<std::string> RunMdbTool(const std::string& command, const std::string& image) {
  std::vector<std::string> words = testsupport::SplitAtBlanks(command);
  if (words.empty() || !testsupport::FindInPath(words.front())) return std::nullopt;
  const testsupport::TempFolder folder("orlix-mdbtools");
  const auto path = folder / "image.mdb";
  std::ofstream(path, std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  const std::string program = words.front();
  words.erase(words.begin());
  const auto run = testsupport::RunOnFile(program, words, path);
  if (!run) return std::nullopt;
  return run->output;
}

}  // namespace mdbtest
