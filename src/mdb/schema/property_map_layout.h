#pragma once
// Where the parts of a stored property map (an LvProp blob) lie: the magic
// ("MR2\0" or "KKD\0"), then chunks of a 32-bit length (header included)
// and a 16-bit type.

#include <cstddef>
#include <cstdint>

namespace mdb {

inline constexpr std::size_t kPropertyMapMagicSize = 4;
inline constexpr std::size_t kPropertyChunkHeaderSize = 6;
// The chunk that lists the property names.
inline constexpr std::uint16_t kPropertyNamesChunk = 0x80;
// A property block, of the object itself or of one of its columns.
inline constexpr std::uint16_t kPropertyBlockChunk = 0x01;

}  // namespace mdb
