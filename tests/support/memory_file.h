#pragma once
// A read-only platform::File over bytes in memory: opens sample, built or
// damaged databases without touching the disk. Header-only, so that the fuzz
// target and the benchmarks can use it too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "platform/env.h"
#include "platform/error.h"

namespace testsupport {

class MemoryFile : public platform::File {
 public:
  explicit MemoryFile(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() override { return bytes_.size(); }
  void Read(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
      throw platform::Failure(platform::err::kInputPastEnd, "test",
                              "read past the end of a memory file");
    std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
  }
  void Write(std::uint64_t, std::span<const std::byte>) override { Refuse(); }
  void Truncate(std::uint64_t) override { Refuse(); }
  void Sync() override {}
  bool Writable() const override { return false; }

 private:
  [[noreturn]] static void Refuse() {
    throw platform::Failure(platform::err::kPermissionDenied, "test", "memory file is read-only");
  }
  std::vector<std::byte> bytes_;
};

inline std::unique_ptr<platform::File> MakeMemoryFile(std::vector<std::byte> bytes) {
  return std::make_unique<MemoryFile>(std::move(bytes));
}

// The whole content of a file on disk.
inline std::vector<std::byte> LoadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

}  // namespace testsupport
