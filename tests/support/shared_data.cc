/*
 * Builds paths to the shared test data and to the source and build trees from the folder names
 * compiled in as ORLIX_SHARED_DIR, ORLIX_SOURCE_DIR and ORLIX_BINARY_DIR, and lists the sample
 * databases.
 */
#include "support/shared_data.h"

#include <algorithm>

namespace testsupport {

std::filesystem::path AccessDataDir() {
  return std::filesystem::path(ORLIX_SHARED_DIR) / "testdata" / "access";
}

std::vector<std::filesystem::path> AccessDatabases() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A missing or unreadable folder sets error and yields no entries, so the list is empty. Sorting
  // makes the order independent of the directory listing.
  for (const auto& entry : std::filesystem::directory_iterator(AccessDataDir(), error)) {
    if (entry.path().extension() == ".mdb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::filesystem::path IniDataDir() {
  return std::filesystem::path(ORLIX_SHARED_DIR) / "testdata" / "ini";
}

std::filesystem::path SourceDir() {
  return std::filesystem::path(ORLIX_SOURCE_DIR);
}

std::filesystem::path BinaryDir() {
  return std::filesystem::path(ORLIX_BINARY_DIR);
}

}  // namespace testsupport
