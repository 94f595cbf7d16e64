#pragma once
// Which page a change takes and where a page goes when no longer used: the
// free pages of the database (its global usage map) are offered first, a
// new page at the end of the file otherwise. The pager only reads, holds and
// writes the pages; this decides their use.

#include <cstdint>

#include "mdb/pager/pager.h"

namespace mdb {

// A page for new content, zero-filled and pending: the lowest free page of
// the database when there is one, else a new page at the end of the file.
std::uint32_t AllocatePage(Pager& pager);

// Gives a page back to the free pages of the database; it is zero-filled
// (page type 0 is no live page of any kind).
void ReleasePage(Pager& pager, std::uint32_t page);

}  // namespace mdb
