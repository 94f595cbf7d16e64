/*
 * Makes a uniquely named folder under the system's temporary folder and removes it with all its
 * contents in the destructor. The random tail of the name comes from one generator, seeded once
 * per process.
 */
#include "support/temp_folder.h"

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

std::string RandomTail() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t bits = generator();
  std::string tail;
  // The tail is twelve hex digits taken from the low 48 bits, lowest nibble first.
  for (int i = 0; i < 12; ++i, bits >>= 4) tail += kDigits[bits & 0xF];
  return tail;
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / (std::string(prefix) + "-" + RandomTail());
    // create_directory returns false when the name already exists, so a collision just tries
    // another tail; after 100 collisions the constructor throws.
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no new temporary folder could be made in " + base.string());
}

TempFolder::~TempFolder() {
  // Errors during cleanup are ignored so that a destructor never throws; a folder that cannot be
  // removed is left behind.
  std::error_code ignored;
  // Read-only files and folders a test made must not keep the folder alive.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
