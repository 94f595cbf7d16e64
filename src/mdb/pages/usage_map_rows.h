#pragma once
// The usage-map rows of new tables and indexes. Jet keeps them as rows of a
// data page that belongs to no table (owner 0): each an empty inline map
// (type 0, first page 0, a zero bitmap). A table gets one such page for its
// maps; a further page is started when one is full.

#include <cstdint>
#include <vector>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"

namespace mdb {

class UsageMapRows {
 public:
  explicit UsageMapRows(Pager& pager) : pager_(pager) {}

  // A new empty inline map row (pending in the pager).
  RowPointer Add();
  // The map pages this writer started.
  const std::vector<std::uint32_t>& pages() const { return pages_; }

 private:
  void StartPage();

  Pager& pager_;
  std::vector<std::uint32_t> pages_;
};

// The bitmap pages of the map stored at `location` when it is a reference
// map (type 1); none for an inline map.
std::vector<std::uint32_t> UsageMapBitmapPages(Pager& pager, RowPointer location,
                                               std::uint32_t referring_page);

// Marks the row at `location` deleted on its page (pending in the pager).
void DeleteUsageMapRow(Pager& pager, RowPointer location);

// Gives a map that is no longer used back: the bitmap pages of a reference
// map, its row, and the page that held the row when no other row is left on
// it (pending in the pager). The pages the map lists are the caller's.
void ReleaseUsageMapRow(Pager& pager, RowPointer location, std::uint32_t referring_page);

// The live rows of a data page.
std::vector<std::uint16_t> LiveRowsOf(Pager& pager, std::uint32_t page,
                                      std::uint32_t referring_page);

}  // namespace mdb
