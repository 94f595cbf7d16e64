#pragma once
// Where the fields of a table definition lie: the header of each of its
// pages, the column descriptors' sort fields and the index column slots.

#include <cstddef>
#include <cstdint>

namespace mdb {

// Each definition page: kind, 0x01, free space, next page; later pages
// continue the definition after this header.
inline constexpr std::size_t kDefinitionPageHeaderSize = 8;
inline constexpr std::size_t kNextDefinitionPageOffset = 4;
// Bytes of the whole definition, in its first page.
inline constexpr std::size_t kDefinitionLengthOffset = 8;

// Sort fields of a text column descriptor, from the descriptor's start.
inline constexpr std::size_t kColumnJet3SortWordOffset = 7;
inline constexpr std::size_t kColumnJet3SortOrderOffset = 9;
inline constexpr std::size_t kColumnJet4SortVersionOffset = 13;

// A physical index names up to ten columns; unused slots hold kNoColumn.
inline constexpr std::size_t kIndexColumnSlots = 10;
inline constexpr std::uint16_t kNoColumn = 0xFFFF;

}  // namespace mdb
