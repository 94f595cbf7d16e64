#pragma once
// Appending big-endian numbers, the byte order of index keys and of the page
// numbers in index entries (counterpart of ByteView's big-endian reads).

#include <cstdint>
#include <vector>

namespace mdb {

// The low `bytes` bytes of value, most significant first. Byte is std::byte
// or std::uint8_t.
template <typename Byte>
void AppendBigEndian(std::vector<Byte>& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<Byte>(value >> (8 * i)));
}

}  // namespace mdb
