#pragma once
// What tells whether a file is still the same file with the same times, read
// and set through the system Env as the program does: its identity (inode or
// file index), creation time and last-write time to the finest unit the
// platform keeps.

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace testsupport {

struct FileIdentity {
  std::uint64_t identity = 0;
  std::int64_t creation = 0;    // file time
  std::int64_t last_write = 0;  // file time
  std::int32_t last_write_below_tick_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileIdentity& file);

// Fails the current test when the file cannot be read.
FileIdentity IdentifyFile(const std::filesystem::path& path);

// Gives the file the last-write time seconds since 1970 plus nanoseconds
// (kept to 100 ns on Windows); fails the current test when refused.
void SetLastWriteTime(const std::filesystem::path& path, std::int64_t seconds,
                      std::int64_t nanoseconds);

}  // namespace testsupport
