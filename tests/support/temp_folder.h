#pragma once
// A new, empty folder of its own under the system's temporary folder, removed
// with everything in it when the object goes.

#include <filesystem>
#include <string_view>

namespace testsupport {

class TempFolder {
 public:
  // The folder's name starts with `prefix`; a random tail keeps parallel test
  // processes and earlier runs apart.
  explicit TempFolder(std::string_view prefix = "orlix-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
