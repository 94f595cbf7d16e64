/*
 * Each store puts the least significant byte at the given offset and the higher bytes after it.
 * The Append forms grow the vector first and then store into its new tail, so both forms give the
 * same byte order.
 */
#pragma once
// Storing little-endian numbers into page and row bytes, the counterpart of
// ByteView's reads for the write half. The caller guarantees the room.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace mdb {

inline void StoreU8(std::span<std::byte> to, std::size_t at, std::uint8_t v) {
  to[at] = std::byte{v};
}

inline void StoreU16(std::span<std::byte> to, std::size_t at, std::uint16_t v) {
  // For example, 0x1234 stored at offset 0 gives the byte 0x34 and then 0x12.
  to[at] = std::byte(v & 0xFF);
  to[at + 1] = std::byte(v >> 8);
}

// Only the low 24 bits of v are written and any higher bits are dropped, which suits a three-byte
// page number.
inline void StoreU24(std::span<std::byte> to, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 3; ++i) to[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}

inline void StoreU32(std::span<std::byte> to, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) to[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}

inline void StoreU64(std::span<std::byte> to, std::size_t at, std::uint64_t v) {
  for (std::size_t i = 0; i < 8; ++i) to[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}

inline std::uint32_t LoadU32(std::span<const std::byte> from, std::size_t at) {
  std::uint32_t v = 0;
  // Reads back what StoreU32 writes: byte i is shifted into bits 8*i.
  for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(from[at + i]) << (8 * i);
  return v;
}

// Appending forms for building a row.
inline void AppendU8(std::vector<std::byte>& to, std::uint8_t v) {
  to.push_back(std::byte{v});
}

inline void AppendU16(std::vector<std::byte>& to, std::uint16_t v) {
  // The resize comes first so that the span over the vector covers the two new bytes; the store
  // then writes at the old end.
  to.resize(to.size() + 2);
  StoreU16(to, to.size() - 2, v);
}

inline void AppendU32(std::vector<std::byte>& to, std::uint32_t v) {
  to.resize(to.size() + 4);
  StoreU32(to, to.size() - 4, v);
}

inline void AppendU64(std::vector<std::byte>& to, std::uint64_t v) {
  to.resize(to.size() + 8);
  StoreU64(to, to.size() - 8, v);
}

}  // namespace mdb
