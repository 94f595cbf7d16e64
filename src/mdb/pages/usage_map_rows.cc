/*
 * Creates and removes usage-map rows. UsageMapRows appends empty inline map rows to data pages
 * with owner 0 that it allocates itself. It fills rows from the end of the page downward and
 * records each one in the row-offset table. pages_ lists those pages, and only the last one gets
 * new rows. The free functions take a map down again: they release a reference map's bitmap pages,
 * mark its row deleted, and release the row's page once no live row is left on it.
 */
#include "mdb/pages/usage_map_rows.h"

#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/page_header.h"
#include "mdb/pages/usage_map.h"

namespace mdb {
namespace {

std::size_t RowSize(const Format& format) {
  // Every row has the same size: the inline header plus the format's fixed number of bitmap bytes.
  return kInlineMapHeader + format.usage_map_inline_bytes;
}

}  // namespace

void UsageMapRows::StartPage() {
  const Format& format = pager_.format();
  const std::uint32_t page = AllocatePage(pager_);
  std::span<std::byte> bytes(pager_.Modify(page));
  StoreU8(bytes, 0, static_cast<std::uint8_t>(PageKind::kData));
  StoreU8(bytes, 1, 0x01);
  StoreU32(bytes, kOwnerOffset, 0);
  StoreU16(bytes, format.data_row_count, 0);
  // A new page's free space is all the bytes from the start of the row-offset table to the end of
  // the page.
  StoreU16(bytes, kFreeSpaceOffset,
           static_cast<std::uint16_t>(format.page_size - format.data_row_table));
  pages_.push_back(page);
}

RowPointer UsageMapRows::Add() {
  const Format& format = pager_.format();
  const std::size_t size = RowSize(format);
  if (pages_.empty()) StartPage();
  {
    const ByteView view(pager_.Modify(pages_.back()), Where{pager_.file_name(), pages_.back()});
    // A row also takes a two-byte entry in the offset table, hence size + 2.
    if (view.U16(kFreeSpaceOffset) < size + 2) StartPage();
  }
  const std::uint32_t page = pages_.back();
  std::span<std::byte> bytes(pager_.Modify(page));
  const ByteView view(bytes, Where{pager_.file_name(), page});
  const std::uint16_t count = view.U16(format.data_row_count);
  // Rows are packed downward: the first ends at the page end, and each later one ends where the
  // previous started. That start is read from the last offset entry with its flag bits masked off.
  // For example, with a 4096-byte page and 69-byte rows, the rows are 4027 to 4096, then 3958 to
  // 4027.
  const std::size_t end =
      count == 0 ? format.page_size
                 : (view.U16(format.data_row_table + 2u * (count - 1u)) & kRowOffsetMask);
  const std::size_t start = end - size;
  // Zero bytes make kind 0 with first page 0 and an empty bitmap, which is an empty inline map.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(start),
            bytes.begin() + static_cast<std::ptrdiff_t>(end), std::byte{0});
  StoreU16(bytes, format.data_row_table + 2u * count, static_cast<std::uint16_t>(start));
  StoreU16(bytes, format.data_row_count, static_cast<std::uint16_t>(count + 1));
  StoreU16(bytes, kFreeSpaceOffset,
           static_cast<std::uint16_t>(view.U16(kFreeSpaceOffset) - size - 2));
  // The new row's number is the old count, the index of the offset entry just written.
  return RowPointer{page, count};
}

std::vector<std::uint32_t> UsageMapBitmapPages(Pager& pager, RowPointer location,
                                               std::uint32_t referring_page) {
  PageRef buffer = pager.Read(location.page, referring_page);
  ByteView page = pager.View(buffer, location.page);
  ExpectKind(page, PageKind::kData, "the data page holding a usage map");
  RowSlot slot = LocateRow(page, pager.format(), location.row);
  std::vector<std::uint32_t> pages;
  // A deleted or empty row lists no pages.
  if (slot.deleted || slot.end <= slot.start) return pages;
  ByteView row = page.SubView(slot.start, slot.end - slot.start);
  // Only a type 1 row names bitmap pages.
  if (row.U8(0) != 1) return pages;
  for (std::size_t at = 1; at + 4 <= row.size(); at += 4) {
    if (std::uint32_t map_page = row.U32(at); map_page != 0) pages.push_back(map_page);
  }
  return pages;
}

void DeleteUsageMapRow(Pager& pager, RowPointer location) {
  std::span<std::byte> bytes(pager.Modify(location.page));
  const ByteView view(bytes, Where{pager.file_name(), location.page});
  // The row is looked up so that it is checked against the page before its offset entry is
  // changed.
  LocateRow(view, pager.format(), location.row);
  const std::size_t at = pager.format().data_row_table + 2u * location.row;
  // Only the deleted flag in the offset entry is set; the row's bytes stay in place.
  StoreU16(bytes, at, static_cast<std::uint16_t>(view.U16(at) | kRowDeletedFlag));
}

void ReleaseUsageMapRow(Pager& pager, RowPointer location, std::uint32_t referring_page) {
  for (std::uint32_t page : UsageMapBitmapPages(pager, location, referring_page))
    ReleasePage(pager, page);
  DeleteUsageMapRow(pager, location);
  // This runs after the delete, so the row just removed no longer counts as live.
  if (LiveRowsOf(pager, location.page, referring_page).empty()) ReleasePage(pager, location.page);
}

std::vector<std::uint16_t> LiveRowsOf(Pager& pager, std::uint32_t page,
                                      std::uint32_t referring_page) {
  PageRef buffer = pager.Read(page, referring_page);
  ByteView view = pager.View(buffer, page);
  ExpectKind(view, PageKind::kData, "a data page holding usage maps");
  std::vector<std::uint16_t> rows;
  const std::uint16_t count = DataPageRowCount(view, pager.format());
  for (std::uint16_t row = 0; row < count; ++row) {
    const std::size_t at = pager.format().data_row_table + 2u * row;
    if ((view.U16(at) & kRowDeletedFlag) == 0) rows.push_back(row);
  }
  return rows;
}

}  // namespace mdb
