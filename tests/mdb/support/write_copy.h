#pragma once
// Writable copies of the Access sample databases for the write tests: a
// sample's bytes put into a MemoryEnv, opened for writing, and the helpers
// to look at what a change left in the file.

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/shared_data.h"

namespace mdbtest {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path SamplePath(const std::string& name) {
  return testsupport::AccessDataDir() / name;
}

// A sample database copied into a MemoryEnv at /db.mdb.
class WritableCopy {
 public:
  static constexpr const char* kPath = "/db.mdb";

  explicit WritableCopy(const std::string& sample) {
    env.PutFile(kPath, ReadFileBytes(SamplePath(sample)));
  }
  mdb::Database Open(mdb::Access access = mdb::Access::kReadWrite) {
    return mdb::Database::Open(env, kPath, access);
  }
  std::string Bytes() { return *env.FileBytes(kPath); }

  platform::MemoryEnv env;
};

// The bytes of one page of a file image.
inline std::string PageOf(const std::string& file, std::uint32_t page, std::uint32_t page_size) {
  return file.substr(std::size_t{page} * page_size, page_size);
}

}  // namespace mdbtest
