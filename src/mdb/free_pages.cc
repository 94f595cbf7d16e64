#include "mdb/free_pages.h"

#include <algorithm>

#include "mdb/little_endian.h"
#include "mdb/usage_map.h"

namespace mdb {
namespace {

constexpr std::size_t kInlineHeader = 5;  // map type, first page
constexpr std::size_t kMapPageHeader = 4;
// Pages 0 and 1 hold the header and this map; they are never free.
constexpr std::uint32_t kFirstOrdinaryPage = 2;

void PutBit(std::span<std::byte> bits, std::size_t index, bool on) {
  auto mask = std::byte(1u << (index % 8));
  if (on) {
    bits[index / 8] |= mask;
  } else {
    bits[index / 8] &= ~mask;
  }
}

bool TestBit(std::span<const std::byte> bits, std::size_t index) {
  return (static_cast<std::uint8_t>(bits[index / 8]) & (1u << (index % 8))) != 0;
}

// Moves an inline map's range so that it reaches `page`: the new range
// starts half a map before it, the bits it shares with the old range are
// kept and the new bits beyond the old range are set (pages not yet used).
void AdvanceInlineRange(std::span<std::byte> row, std::uint32_t page) {
  auto bits = row.subspan(kInlineHeader);
  const std::uint32_t capacity = static_cast<std::uint32_t>(bits.size() * 8);
  const std::uint32_t old_first = LoadU32(row, 1);
  const std::uint32_t old_end = old_first + capacity;
  const std::uint32_t new_first = (page - std::min(page, capacity / 2)) / 8 * 8;
  std::vector<bool> kept(capacity, true);
  for (std::uint32_t p = new_first; p < new_first + capacity; ++p) {
    if (p >= old_first && p < old_end) kept[p - new_first] = TestBit(bits, p - old_first);
  }
  StoreU32(row, 1, new_first);
  for (std::uint32_t i = 0; i < capacity; ++i) PutBit(bits, i, kept[i]);
}

void PutReferenceBit(Pager& pager, std::span<std::byte> row, std::uint32_t page, bool on) {
  const std::uint32_t per_page = PagesPerUsageMapPage(pager.format());
  const std::size_t at = 1 + std::size_t{page / per_page} * 4;
  if (at + 4 > row.size()) return;
  const std::uint32_t map_page = LoadU32(row, at);
  // Without its bitmap page a range counts as used; nothing to record.
  if (map_page == 0) return;
  PageBuffer& buffer = pager.Modify(map_page);
  PutBit(std::span<std::byte>(buffer).subspan(kMapPageHeader), page % per_page, on);
}

}  // namespace

std::optional<std::uint32_t> FindFreePage(Pager& pager) {
  UsageMap map = ReadUsageMap(pager, kGlobalUsageMap, kGlobalUsageMap.page);
  for (std::uint32_t page : map.pages) {
    if (page >= kFirstOrdinaryPage) return page;
  }
  return std::nullopt;
}

void MarkPageUsed(Pager& pager, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, kGlobalUsageMap);
  if (row[0] != std::byte{0}) return PutReferenceBit(pager, row, page, false);
  const std::uint32_t first = LoadU32(row, 1);
  const std::size_t capacity = (row.size() - kInlineHeader) * 8;
  if (page < first) return;  // counts as used already
  if (page - first >= capacity) AdvanceInlineRange(row, page);
  PutBit(row.subspan(kInlineHeader), page - LoadU32(row, 1), false);
}

void MarkPageFree(Pager& pager, std::uint32_t page) {
  std::span<std::byte> row = ModifyUsageMapRow(pager, kGlobalUsageMap);
  if (row[0] != std::byte{0}) return PutReferenceBit(pager, row, page, true);
  const std::uint32_t first = LoadU32(row, 1);
  const std::size_t capacity = (row.size() - kInlineHeader) * 8;
  if (page < first || page - first >= capacity) return;
  PutBit(row.subspan(kInlineHeader), page - first, true);
}

}  // namespace mdb
