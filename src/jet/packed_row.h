#pragma once
// A row's values in one block of bytes, for rows kept in memory in large
// numbers (a table's snapshot, the rows a program keeps between two steps).
// Each value is its kind and its bytes, a text or byte string led by its
// length; a value is decoded when it is read. A decoded value equals the one
// packed, alternative and bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mdb/base/value.h"

namespace jet {

class PackedRow {
 public:
  PackedRow() = default;
  explicit PackedRow(const mdb::Row& row);

  // The number of values.
  std::size_t size() const { return count_; }
  // The value at `column` (< size()).
  mdb::Value Get(std::size_t column) const;
  // Every value, into `row` (its storage is reused).
  void UnpackInto(mdb::Row& row) const;
  mdb::Row Unpack() const;

 private:
  std::vector<std::byte> bytes_;
  std::uint32_t count_ = 0;
};

}  // namespace jet
