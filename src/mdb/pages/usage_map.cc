/*
 * Reads and edits usage maps. Reading goes through VisitBitmaps, which finds the map row on its
 * data page and hands each bitmap, with the page number of its bit 0, to a callback. An inline map
 * gives one bitmap; a reference map gives one per nonzero usage-map page. Writing starts from
 * ModifyUsageMapRow and goes through AddInline or PutReferenceBit. An inline map that cannot cover
 * a new page is re-based or turned into a reference map, which creates usage-map pages as needed.
 * All changes stay pending in the pager.
 */
#include "mdb/pages/usage_map.h"

#include <algorithm>
#include <string>

#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/page_allocator.h"

namespace mdb {

bool TestMapBit(std::span<const std::byte> bits, std::size_t index) {
  // For example, index 11 tests mask 0x08 of byte 1.
  return (static_cast<std::uint8_t>(bits[index / 8]) & (1u << (index % 8))) != 0;
}

void PutMapBit(std::span<std::byte> bits, std::size_t index, bool on) {
  auto mask = std::byte(1u << (index % 8));
  if (on) {
    bits[index / 8] |= mask;
  } else {
    bits[index / 8] &= ~mask;
  }
}

namespace {

void AddBits(std::span<const std::byte> bitmap, std::uint64_t first_page, std::uint32_t page_count,
             UsageMap& map) {
  for (std::size_t i = 0; i < bitmap.size(); ++i) {
    auto bits = static_cast<std::uint8_t>(bitmap[i]);
    for (int bit = 0; bits != 0 && bit < 8; ++bit) {
      if ((bits & (1u << bit)) == 0) continue;
      // The page number is computed in 64 bits so that the first page plus the offset cannot wrap
      // before it is compared with page_count.
      std::uint64_t page = first_page + i * 8 + static_cast<std::uint64_t>(bit);
      // Bits beyond the end of the file are counted in pages_past_end rather than listed.
      if (page < page_count) {
        map.pages.push_back(static_cast<std::uint32_t>(page));
      } else {
        ++map.pages_past_end;
      }
    }
  }
}

}  // namespace

namespace {

// Calls visit(bits, first page) for each bitmap of the map at `location`, in
// page order; every usage-map page it refers to is checked for its kind.
template <typename Visit>
UsageMapKind VisitBitmaps(Pager& pager, RowPointer location, std::uint32_t referring_page,
                          Visit&& visit) {
  const Format& format = pager.format();
  PageRef buffer = pager.Read(location.page, referring_page);
  ByteView page = pager.View(buffer, location.page);
  ExpectKind(page, PageKind::kData, "the data page holding a usage map");
  RowSlot slot = LocateRow(page, format, location.row);
  // The row must hold at least its kind byte.
  if (slot.deleted || slot.end - slot.start < 1) page.Fail("the usage map row is missing");
  ByteView row = page.SubView(slot.start, slot.end - slot.start);

  std::uint8_t kind = row.U8(0);
  if (kind == 0) {
    const std::uint64_t first = row.U32(1);
    // An inline row is the kind, a four-byte first page and then the bitmap; its bit 0 is that
    // first page.
    visit(row.Slice(kInlineMapHeader, row.size() - kInlineMapHeader), first);
    return UsageMapKind::kInline;
  }
  if (kind != 1) page.Fail("usage map of unknown type " + std::to_string(kind));
  const std::uint64_t pages_per_map = PagesPerUsageMapPage(format);
  // Each four-byte slot i after the kind byte names the map page whose bit 0 is page
  // i*pages_per_map. A zero slot has no page and is skipped.
  for (std::size_t i = 0; 1 + i * 4 + 4 <= row.size(); ++i) {
    std::uint32_t map_page = row.U32(1 + i * 4);
    if (map_page == 0) continue;
    // The row's own page is named as the referring page for errors about the map page.
    PageRef map_buffer = pager.Read(map_page, location.page);
    ByteView bitmap = pager.View(map_buffer, map_page);
    ExpectKind(bitmap, PageKind::kUsageMap, "a usage-map page");
    visit(bitmap.Slice(kMapPageHeader, bitmap.size() - kMapPageHeader), i * pages_per_map);
  }
  return UsageMapKind::kReference;
}

// The first set bit of `bitmap` for a page in [from, end), or nullopt.
std::optional<std::uint32_t> FirstSetBit(std::span<const std::byte> bitmap,
                                         std::uint64_t first_page, std::uint64_t from,
                                         std::uint64_t end) {
  for (std::size_t i = 0; i < bitmap.size(); ++i) {
    const auto bits = static_cast<std::uint8_t>(bitmap[i]);
    if (bits == 0) continue;
    const std::uint64_t base = first_page + i * 8;
    // Later bytes cover higher pages, so once a byte starts at or past `end`, no later bit can be
    // in range.
    if (base >= end) break;
    for (int bit = 0; bit < 8; ++bit) {
      const std::uint64_t page = base + static_cast<std::uint64_t>(bit);
      if ((bits & (1u << bit)) != 0 && page >= from && page < end)
        return static_cast<std::uint32_t>(page);
    }
  }
  return std::nullopt;
}

}  // namespace

UsageMap ReadUsageMap(Pager& pager, RowPointer location, std::uint32_t referring_page) {
  UsageMap map;
  map.location = location;
  map.kind = VisitBitmaps(pager, location, referring_page,
                          [&](std::span<const std::byte> bits, std::uint64_t first_page) {
                            AddBits(bits, first_page, pager.page_count(), map);
                          });
  return map;
}

std::optional<std::uint32_t> FirstPageInUsageMap(Pager& pager, RowPointer location,
                                                 std::uint32_t referring_page, std::uint32_t from) {
  std::optional<std::uint32_t> found;
  VisitBitmaps(pager, location, referring_page,
               [&](std::span<const std::byte> bits, std::uint64_t first_page) {
                 // Once a page is found, later bitmaps are still visited, and so still read and
                 // checked, but they are not searched.
                 if (!found) found = FirstSetBit(bits, first_page, from, pager.page_count());
               });
  return found;
}

std::uint32_t PagesPerUsageMapPage(const Format& format) {
  // For example, a 4096-byte page covers (4096-4)*8 = 32736 pages.
  return (format.page_size - static_cast<std::uint32_t>(kMapPageHeader)) * 8;
}

std::span<std::byte> ModifyUsageMapRow(Pager& pager, RowPointer location) {
  PageBuffer& buffer = pager.Modify(location.page);
  ByteView page(buffer, Where{pager.file_name(), location.page});
  ExpectKind(page, PageKind::kData, "the data page holding a usage map");
  RowSlot slot = LocateRow(page, pager.format(), location.row);
  // The row must hold at least the inline header. The span has exactly the slot's length, so edits
  // cannot grow the row.
  if (slot.deleted || std::size_t{slot.end} - slot.start < kInlineMapHeader) {
    page.Fail("the usage map row is missing");
  }
  return std::span<std::byte>(buffer).subspan(slot.start, slot.end - slot.start);
}

namespace {

// The bitmap of a usage-map page, pending for change.
std::span<std::byte> ModifyMapPageBits(Pager& pager, std::uint32_t map_page) {
  PageBuffer& buffer = pager.Modify(map_page);
  ExpectKind(ByteView(buffer, Where{pager.file_name(), map_page}), PageKind::kUsageMap,
             "a usage-map page");
  return std::span<std::byte>(buffer).subspan(kMapPageHeader);
}

std::uint32_t NewMapPage(Pager& pager) {
  std::uint32_t page = AllocatePage(pager);
  PageBuffer& buffer = pager.Modify(page);
  // The kind byte and 0x01 match kMapPageHeader. The page comes from AllocatePage zero-filled, so
  // the bitmap starts empty.
  buffer[0] = std::byte{static_cast<std::uint8_t>(PageKind::kUsageMap)};
  buffer[1] = std::byte{0x01};
  return page;
}

void PutReferenceBit(Pager& pager, std::span<std::byte> row, std::uint32_t page, bool on) {
  const std::uint32_t per_page = PagesPerUsageMapPage(pager.format());
  // For example, with 32736 pages per map page, page 40000 goes to slot 1 (bytes 5 to 8) as bit
  // 7264.
  const std::size_t slot = page / per_page;
  const std::size_t at = 1 + slot * 4;
  if (at + 4 > row.size()) {
    // Clearing a page that no slot or map page covers changes nothing; only setting a bit needs
    // room or a new page.
    if (!on) return;
    ThrowFailure(platform::err::kOverflow, "The usage map of '" + pager.file_name() +
                                               "' cannot record page " + std::to_string(page) +
                                               ": the database is at its largest size.");
  }
  std::uint32_t map_page = LoadU32(row, at);
  if (map_page == 0) {
    if (!on) return;
    // A map page is created only when a bit must be set, and its number is stored in the slot.
    map_page = NewMapPage(pager);
    StoreU32(row, at, map_page);
  }
  PutMapBit(ModifyMapPageBits(pager, map_page), page % per_page, on);
}

std::vector<std::uint32_t> InlinePages(std::span<const std::byte> row) {
  std::vector<std::uint32_t> pages;
  const std::uint32_t first = LoadU32(row, 1);
  auto bits = row.subspan(kInlineMapHeader);
  for (std::size_t i = 0; i < bits.size() * 8; ++i) {
    if (TestMapBit(bits, i)) pages.push_back(first + static_cast<std::uint32_t>(i));
  }
  return pages;
}

void RewriteInline(std::span<std::byte> row, std::uint32_t first,
                   const std::vector<std::uint32_t>& pages) {
  // The kind byte 0 is kept; the first page and the whole bitmap are zeroed before they are
  // rebuilt.
  std::fill(row.begin() + 1, row.end(), std::byte{0});
  StoreU32(row, 1, first);
  // `first` is at most the smallest page listed, so p - first cannot go below zero.
  for (std::uint32_t p : pages) PutMapBit(row.subspan(kInlineMapHeader), p - first, true);
}

void PromoteToReference(Pager& pager, std::span<std::byte> row,
                        const std::vector<std::uint32_t>& pages) {
  // The row becomes a reference map with every slot empty; re-adding each page creates the map
  // pages it needs.
  std::fill(row.begin(), row.end(), std::byte{0});
  row[0] = std::byte{static_cast<std::uint8_t>(UsageMapKind::kReference)};
  for (std::uint32_t p : pages) PutReferenceBit(pager, row, p, true);
}

void AddInline(Pager& pager, std::span<std::byte> row, std::uint32_t page) {
  const std::uint32_t first = LoadU32(row, 1);
  const std::size_t capacity = (row.size() - kInlineMapHeader) * 8;
  // The page >= first test keeps the unsigned subtraction from wrapping. For example, first 16
  // with a 64-byte bitmap covers pages 16 to 527.
  if (page >= first && page - first < capacity) {
    PutMapBit(row.subspan(kInlineMapHeader), page - first, true);
    return;
  }
  std::vector<std::uint32_t> pages = InlinePages(row);
  pages.push_back(page);
  std::sort(pages.begin(), pages.end());
  // Jet starts an inline map on a multiple of eight pages.
  const std::uint32_t new_first = pages.front() / 8 * 8;
  if (pages.back() - new_first < capacity) {
    RewriteInline(row, new_first, pages);
  } else {
    PromoteToReference(pager, row, pages);
  }
}

}  // namespace

void AddToUsageMap(Pager& pager, RowPointer location, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, location);
  switch (static_cast<std::uint8_t>(row[0])) {
    case 0:
      return AddInline(pager, row, page);
    case 1:
      return PutReferenceBit(pager, row, page, true);
    default:
      ThrowCorrupt(Where{pager.file_name(), location.page},
                   "usage map of unknown type " + std::to_string(int(row[0])));
  }
}

void RemoveFromUsageMap(Pager& pager, RowPointer location, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, location);
  switch (static_cast<std::uint8_t>(row[0])) {
    case 0: {
      const std::uint32_t first = LoadU32(row, 1);
      // A page outside the inline range is not in the map, so there is nothing to clear.
      if (page >= first && page - first < (row.size() - kInlineMapHeader) * 8) {
        PutMapBit(row.subspan(kInlineMapHeader), page - first, false);
      }
      return;
    }
    case 1:
      return PutReferenceBit(pager, row, page, false);
    default:
      ThrowCorrupt(Where{pager.file_name(), location.page},
                   "usage map of unknown type " + std::to_string(int(row[0])));
  }
}

}  // namespace mdb
