/*
 * Reads a data page's rows into a DataPageRows list that holds a copy of each row's bytes and its
 * deleted and overflow flags. Callers check space and append, replace or delete rows in memory,
 * and Write then lays the whole page out again. FreeSpace underlies the fit checks: it sums the
 * row table offset, two bytes per slot and the bytes of every row. A row's number is its position
 * in the list, so edits never renumber rows.
 */
#include "mdb/pages/data_page_writer.h"

#include <algorithm>
#include <string>

#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/page_header.h"

namespace mdb {
DataPageRows DataPageRows::Read(const ByteView& page, const Format& format) {
  ExpectKind(page, PageKind::kData, "a data page");
  DataPageRows rows(format, page.U32(kOwnerOffset));
  const std::uint16_t count = DataPageRowCount(page, format);
  for (std::uint16_t r = 0; r < count; ++r) {
    RowSlot slot = LocateRow(page, format, r);
    // Live rows and overflow rows are located again with check_deleted, so their bounds are
    // checked too. A plain deleted row keeps its bytes only when they lie past the row table and
    // inside the page; otherwise it is read as an empty slot.
    if (!slot.deleted || slot.overflow)
      slot = LocateRow(page, format, r, true);
    else if (slot.start < format.data_row_table + std::size_t{count} * 2 || slot.start > slot.end ||
             slot.end > page.size())
      slot.start = slot.end = 0;  // a deleted row whose bounds Jet left unusable
    PageRow row;
    row.flags = static_cast<std::uint16_t>((slot.deleted ? kRowDeletedFlag : 0) |
                                           (slot.overflow ? kRowOverflowFlag : 0));
    // An emptied slot slices zero bytes at offset 0, which leaves the row with no bytes but keeps
    // its flags.
    auto bytes = page.Slice(slot.start, slot.end - slot.start);
    row.bytes.assign(bytes.begin(), bytes.end());
    rows.rows_.push_back(std::move(row));
  }
  return rows;
}

// For example, with page_size 4096, the row table at 14 and rows of 100 and 50 bytes: used = 14 +
// 2*2 + 150 = 168, so 3928 bytes are left.
std::ptrdiff_t DataPageRows::FreeSpace(std::ptrdiff_t extra, std::size_t new_slots) const {
  std::ptrdiff_t used = static_cast<std::ptrdiff_t>(format_->data_row_table) +
                        static_cast<std::ptrdiff_t>((rows_.size() + new_slots) * 2) + extra;
  for (const PageRow& row : rows_) used += static_cast<std::ptrdiff_t>(row.bytes.size());
  return static_cast<std::ptrdiff_t>(format_->page_size) - used;
}

// The size check counts the new row's two-byte table entry; the count check refuses a 256th row.
bool DataPageRows::CanAppend(std::size_t size) const {
  return rows_.size() < kMaxRowsPerPage && FreeSpace(static_cast<std::ptrdiff_t>(size), 1) >= 0;
}

// Only the difference in size is counted, and no new slot is added; a row that shrinks passes a
// negative extra. An out-of-range i throws from at.
bool DataPageRows::CanReplace(std::size_t i, std::size_t size) const {
  return FreeSpace(static_cast<std::ptrdiff_t>(size) -
                   static_cast<std::ptrdiff_t>(rows_.at(i).bytes.size())) >= 0;
}

bool DataPageRows::AllDeleted() const {
  return std::all_of(rows_.begin(), rows_.end(),
                     [](const PageRow& r) { return (r.flags & kRowDeletedFlag) != 0; });
}

std::uint16_t DataPageRows::Append(PageRow row) {
  rows_.push_back(std::move(row));
  return static_cast<std::uint16_t>(rows_.size() - 1);
}

void DataPageRows::Replace(std::size_t i, PageRow row) {
  rows_.at(i) = std::move(row);
}

void DataPageRows::Delete(std::size_t i) {
  // The slot is kept, so the numbers of later rows do not shift.
  rows_.at(i) = PageRow{kRowDeletedFlag, {}};
}

// Zeroes the buffer first, so that bytes of rows that moved or were removed do not linger. Rows go
// downward from page_size in row order: in the example above, row 0 starts at 3996 and row 1 at
// 3946.
void DataPageRows::Write(PageBuffer& page) const {
  const Format& format = *format_;
  std::fill(page.begin(), page.end(), std::byte{0});
  page[0] = static_cast<std::byte>(PageKind::kData);
  page[1] = std::byte{1};
  StoreU32(page, kOwnerOffset, owner_);
  StoreU16(page, format.data_row_count, rows_.size());
  std::size_t position = format.page_size;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const PageRow& row = rows_[i];
    position -= row.bytes.size();
    std::copy(row.bytes.begin(), row.bytes.end(),
              page.begin() + static_cast<std::ptrdiff_t>(position));
    // Offset and flags share one 16-bit entry, so row starts must stay below the flag bits.
    StoreU16(page, format.data_row_table + i * 2, position | row.flags);
  }
  // The gap between the end of the row table and the lowest row: 3946 - (14 + 4) = 3928, the same
  // as FreeSpace().
  StoreU16(page, kFreeSpaceOffset, position - (format.data_row_table + rows_.size() * 2));
}

}  // namespace mdb
