#pragma once
// Memo and OLE data. The row holds a 12-byte reference: the length (its top
// two bits the storage kind), a row pointer and four unused bytes. The data
// is inline after the reference (0x80), one row of another page (0x40), or a
// chain of rows each starting with the pointer to the next (0x00).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mdb/pager/pager.h"

namespace mdb {

inline constexpr std::size_t kLongValueReferenceSize = 12;
// The storage kind in the length word of a reference.
inline constexpr std::uint32_t kLongValueKindMask = 0xC0000000;
inline constexpr std::uint32_t kLongValueInline = 0x80000000;
inline constexpr std::uint32_t kLongValueSingleRow = 0x40000000;

// The data of a reference found in a row of referring_page.
std::vector<std::byte> ReadLongValue(Pager& pager, const ByteView& reference,
                                     std::uint32_t referring_page);

}  // namespace mdb
