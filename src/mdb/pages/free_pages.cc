#include "mdb/pages/free_pages.h"

#include <algorithm>

#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/usage_map.h"

namespace mdb {
namespace {

void PutReferenceBit(Pager& pager, std::span<std::byte> row, std::uint32_t page, bool on) {
  const std::uint32_t per_page = PagesPerUsageMapPage(pager.format());
  const std::size_t at = 1 + std::size_t{page / per_page} * 4;
  if (at + 4 > row.size()) return;
  const std::uint32_t map_page = LoadU32(row, at);
  // Without its bitmap page a range counts as used; nothing to record.
  if (map_page == 0) return;
  PageBuffer& buffer = pager.Modify(map_page);
  PutMapBit(std::span<std::byte>(buffer).subspan(kMapPageHeader), page % per_page, on);
}

// Turns the inline map into a reference map when the file outgrows its
// range (`page` is the page being taken), so that every page freed later
// is offered again. While the map names no bitmap page every page counts as
// used, so its bitmap page is appended to the file. Its bits are the free
// pages of the file and every page past its end.
void PromoteToReference(Pager& pager, std::uint32_t page) {
  std::vector<std::uint32_t> free;
  {
    std::span<std::byte> row = ModifyUsageMapRow(pager, kGlobalUsageMap);
    const std::uint32_t first = LoadU32(row, 1);
    const auto bits = row.subspan(kInlineMapHeader);
    for (std::uint32_t i = 0; i < bits.size() * 8; ++i) {
      const std::uint32_t p = first + i;
      if (TestMapBit(bits, i) && p < pager.page_count() && p != page) free.push_back(p);
    }
    std::fill(row.begin(), row.end(), std::byte{0});
    row[0] = std::byte{static_cast<std::uint8_t>(UsageMapKind::kReference)};
  }
  const std::uint32_t bitmap_page = pager.Append();
  PageBuffer& bitmap = pager.Modify(bitmap_page);
  bitmap[0] = std::byte{static_cast<std::uint8_t>(PageKind::kUsageMap)};
  bitmap[1] = std::byte{0x01};
  const auto bits = std::span<std::byte>(bitmap).subspan(kMapPageHeader);
  const std::uint32_t per_page = PagesPerUsageMapPage(pager.format());
  for (std::uint32_t p : free) {
    if (p < per_page) PutMapBit(bits, p, true);
  }
  for (std::uint32_t p = pager.page_count(); p < per_page; ++p) PutMapBit(bits, p, true);
  StoreU32(ModifyUsageMapRow(pager, kGlobalUsageMap), 1, bitmap_page);
}

}  // namespace

std::optional<std::uint32_t> FindFreePage(Pager& pager) {
  return FirstPageInUsageMap(pager, kGlobalUsageMap, kGlobalUsageMap.page, kFirstOrdinaryPage);
}

void MarkPageUsed(Pager& pager, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, kGlobalUsageMap);
  if (row[0] != std::byte{0}) return PutReferenceBit(pager, row, page, false);
  const std::uint32_t first = LoadU32(row, 1);
  const std::size_t capacity = (row.size() - kInlineMapHeader) * 8;
  if (page < first) return;  // counts as used already
  if (page - first >= capacity) return PromoteToReference(pager, page);
  PutMapBit(row.subspan(kInlineMapHeader), page - first, false);
}

void MarkPageFree(Pager& pager, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, kGlobalUsageMap);
  if (row[0] != std::byte{0}) return PutReferenceBit(pager, row, page, true);
  const std::uint32_t first = LoadU32(row, 1);
  const std::size_t capacity = (row.size() - kInlineMapHeader) * 8;
  if (page < first || page - first >= capacity) return;
  PutMapBit(row.subspan(kInlineMapHeader), page - first, true);
}

}  // namespace mdb
