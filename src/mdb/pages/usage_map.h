#pragma once
// Usage maps: bitmaps of the pages a table (or index) owns. A map is a row
// on a data page, either inline (type 0: first page, then the bitmap) or by
// reference (type 1: numbers of usage-map pages, each a bitmap of its own).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"

namespace mdb {

enum class UsageMapKind : std::uint8_t { kInline = 0, kReference = 1 };

// An inline map row starts with its kind and first page, then the bitmap.
inline constexpr std::size_t kInlineMapHeader = 5;
// A usage-map page starts with its kind (0x05), 0x01 and two zero bytes.
inline constexpr std::size_t kMapPageHeader = 4;

struct UsageMap {
  UsageMapKind kind = UsageMapKind::kInline;
  RowPointer location;
  std::vector<std::uint32_t> pages;  // ascending, within the file
  // Pages the map lists that lie beyond the end of the file (left out of
  // `pages`): a file cut short, or a damaged map.
  std::uint32_t pages_past_end = 0;
};

// Reads the map stored at the row location; referring_page names the page
// that pointed to it (for error messages).
UsageMap ReadUsageMap(Pager& pager, RowPointer location, std::uint32_t referring_page);

// The lowest page at or after `from` that the map lists within the file, or
// nullopt; the same checks as ReadUsageMap without listing every page.
std::optional<std::uint32_t> FirstPageInUsageMap(Pager& pager, RowPointer location,
                                                 std::uint32_t referring_page, std::uint32_t from);

// Writing (pending in the pager): marks a page in or out of the map stored at
// `location`. An inline map whose range cannot hold the page is moved to a
// new start page when all its pages fit, else turned into a reference map.
void AddToUsageMap(Pager& pager, RowPointer location, std::uint32_t page);
void RemoveFromUsageMap(Pager& pager, RowPointer location, std::uint32_t page);

// The bytes of the map row at `location` in its pending page, for editing
// in place (its length never changes).
std::span<std::byte> ModifyUsageMapRow(Pager& pager, RowPointer location);

// Bit `index` of a map's bitmap: bit index % 8 of byte index / 8.
bool TestMapBit(std::span<const std::byte> bits, std::size_t index);
void PutMapBit(std::span<std::byte> bits, std::size_t index, bool on);

// Pages one usage-map page of a reference map covers.
std::uint32_t PagesPerUsageMapPage(const Format& format);

}  // namespace mdb
