#include "mdb/table/row_in_place.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "mdb/base/byte_view.h"
#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/data_page_writer.h"
#include "mdb/pages/page_header.h"

namespace mdb {
namespace {

// Row-table bits that are neither the row's offset nor one of its flags.
constexpr std::uint16_t kOtherRowBits =
    static_cast<std::uint16_t>(~(kRowOffsetMask | kRowDeletedFlag | kRowOverflowFlag));

// Every byte zero: the first one, and each equal to the one before it.
bool AllZero(std::span<const std::byte> bytes) {
  return bytes.empty() || (bytes[0] == std::byte{0} &&
                           std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// A data page as DataPageRows lays it out: kind and mark, owner, row count,
// rows from the end of the page down in row order, each row's bytes reaching
// to the previous row's start, the free-space field the gap between the row
// table and the last row, and zeros everywhere else.
struct Layout {
  std::uint16_t count = 0;
  std::size_t table_end = 0;
  std::size_t last_start = 0;  // where the last row starts (the page size without rows)
};

std::optional<Layout> LaidOut(const ByteView& page, const Format& format) {
  const std::size_t size = page.size();
  if (size != format.page_size || format.data_row_table < format.data_row_count + 2 ||
      format.data_row_count < kOwnerOffset + 4) {
    return std::nullopt;
  }
  if (page.U8(0) != static_cast<std::uint8_t>(PageKind::kData) || page.U8(1) != 1) {
    return std::nullopt;
  }
  Layout layout;
  layout.count = page.U16(format.data_row_count);
  layout.table_end = format.data_row_table + std::size_t{layout.count} * 2;
  if (layout.table_end > size) return std::nullopt;
  std::size_t end = size;
  for (std::size_t i = 0; i < layout.count; ++i) {
    const std::uint16_t raw = page.U16(format.data_row_table + i * 2);
    const std::size_t start = raw & kRowOffsetMask;
    if ((raw & kOtherRowBits) != 0 || start < layout.table_end || start > end) return std::nullopt;
    end = start;
  }
  layout.last_start = end;
  if (page.U16(kFreeSpaceOffset) != layout.last_start - layout.table_end) return std::nullopt;
  const auto between = [&](std::size_t from, std::size_t to) {
    return page.Slice(from, to - from);
  };
  if (!AllZero(between(kOwnerOffset + 4, format.data_row_count)) ||
      !AllZero(between(format.data_row_count + 2, format.data_row_table)) ||
      !AllZero(between(layout.table_end, layout.last_start))) {
    return std::nullopt;
  }
  return layout;
}

}  // namespace

bool ReplaceRowInPlace(Pager& pager, RowPointer at, std::uint32_t referrer,
                       std::span<const std::byte> row) {
  const Format& format = pager.format();
  std::size_t start = 0;
  {
    const PageRef buffer = pager.Read(at.page, referrer);
    const ByteView page = pager.View(buffer, at.page);
    const std::optional<Layout> layout = LaidOut(page, format);
    if (!layout || at.row >= layout->count) return false;
    const std::uint16_t raw = page.U16(format.data_row_table + std::size_t{at.row} * 2);
    if ((raw & (kRowDeletedFlag | kRowOverflowFlag)) != 0) return false;
    start = raw & kRowOffsetMask;
    const std::size_t end =
        at.row == 0
            ? page.size()
            : page.U16(format.data_row_table + (std::size_t{at.row} - 1) * 2) & kRowOffsetMask;
    if (end - start != row.size()) return false;
  }
  PageBuffer& changed = pager.Modify(at.page);
  std::copy(row.begin(), row.end(), changed.begin() + static_cast<std::ptrdiff_t>(start));
  return true;
}

std::optional<std::uint16_t> AppendRowInPlace(Pager& pager, std::uint32_t page,
                                              std::uint32_t referrer,
                                              std::span<const std::byte> row, std::uint16_t flags) {
  const Format& format = pager.format();
  Layout layout;
  {
    const PageRef buffer = pager.Read(page, referrer);
    const std::optional<Layout> laid_out = LaidOut(pager.View(buffer, page), format);
    if (!laid_out) return std::nullopt;
    layout = *laid_out;
  }
  // What DataPageRows::CanAppend asks: a row number left, and room for the
  // row and its row-table entry.
  if (layout.count >= kMaxRowsPerPage || layout.last_start - layout.table_end < row.size() + 2) {
    return std::nullopt;
  }
  const std::size_t start = layout.last_start - row.size();
  PageBuffer& changed = pager.Modify(page);
  std::copy(row.begin(), row.end(), changed.begin() + static_cast<std::ptrdiff_t>(start));
  StoreU16(changed, layout.table_end, static_cast<std::uint16_t>(start | flags));
  StoreU16(changed, format.data_row_count, static_cast<std::uint16_t>(layout.count + 1));
  StoreU16(changed, kFreeSpaceOffset, static_cast<std::uint16_t>(start - (layout.table_end + 2)));
  return layout.count;
}

}  // namespace mdb
