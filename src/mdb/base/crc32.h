#pragma once
// CRC-32 (the polynomial of zip and PNG), for checksums of what the engine
// writes beside a database.

#include <cstddef>
#include <cstdint>
#include <span>

namespace mdb {

// Continues a CRC over more bytes; start with crc = 0.
std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);

}  // namespace mdb
