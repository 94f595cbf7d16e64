#pragma once
// The fields data and index pages share after their kind byte (a table-
// definition page shares the free space): where they sit in the page.

#include <cstddef>

namespace mdb {

// Free bytes left in the page (2 bytes).
inline constexpr std::size_t kFreeSpaceOffset = 2;
// The table-definition page a data or index page belongs to (4 bytes).
inline constexpr std::size_t kOwnerOffset = 4;

}  // namespace mdb
