#pragma once
// The free pages of a database: the global usage map, the first row of page
// 1. It is stored like a table's usage map (inline or by reference), but a
// set bit marks a page that no table or index uses. Jet keeps the bits of
// pages past the end of the file set, so a page appended to the file must be
// cleared in the map; pages before an inline map's range count as used.

#include <cstdint>
#include <optional>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"

namespace mdb {

inline constexpr RowPointer kGlobalUsageMap{1, 0};
// Pages 0 and 1 hold the header and this map; they are never free.
inline constexpr std::uint32_t kFirstOrdinaryPage = 2;

// The lowest free page inside the file (pending pages included), or nullopt.
std::optional<std::uint32_t> FindFreePage(Pager& pager);

// Records (pending in the pager) that a page is now in use. A page past an
// inline map's range turns the map into a reference map (one bitmap page,
// appended to the file, covering the first pages the format's bitmap page
// holds), so that no free page is lost when the file grows.
void MarkPageUsed(Pager& pager, std::uint32_t page);

// Records that a page is free again; a page the map cannot express stays
// unused.
void MarkPageFree(Pager& pager, std::uint32_t page);

}  // namespace mdb
