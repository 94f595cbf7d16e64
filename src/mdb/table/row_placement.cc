/*
 * Places, rewrites and removes a table's rows on its data pages so that a row's address stays
 * valid. PlaceRow tries candidate pages, first with the in-place append and then with a full
 * DataPageRows read and write, and takes a new page when none has room. RewriteRow and RemoveRow
 * follow an overflow slot's pointer to the moved row. A rewritten row that no longer fits is
 * placed elsewhere, and the home slot becomes a pointer to it.
 */
#include "mdb/table/row_placement.h"

#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/data_page_writer.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/usage_map.h"
#include "mdb/table/record_writer.h"
#include "mdb/table/row_in_place.h"

namespace mdb {
namespace {

constexpr std::size_t kPointerSize = 4;

// A default RowPointer there means the table has no free-space map.
bool HasFreeSpaceMap(const TableDefinition& table) {
  return table.free_space_pages != RowPointer{};
}

DataPageRows ReadRows(Pager& pager, std::uint32_t page, std::uint32_t referrer) {
  PageRef buffer = pager.Read(page, referrer);
  return DataPageRows::Read(pager.View(buffer, page), pager.format());
}

bool IsDataPageOf(Pager& pager, std::uint32_t page, const TableDefinition& table) {
  PageRef buffer = pager.Read(page, table.page);
  ByteView view = pager.View(buffer, page);
  return KindOf(view) == PageKind::kData && DataPageOwner(view) == table.page;
}

// Byte 0 holds the row number and bytes 1 to 3 the page number's low three bytes, least
// significant first; any higher bits of either are dropped.
std::vector<std::byte> PointerBytes(RowPointer at) {
  std::vector<std::byte> bytes(kPointerSize);
  bytes[0] = static_cast<std::byte>(at.row);
  for (std::size_t i = 0; i < 3; ++i) bytes[1 + i] = static_cast<std::byte>(at.page >> (8 * i));
  return bytes;
}

RowPointer PointerOf(const Pager& pager, const PageRow& row, std::uint32_t page) {
  if (row.bytes.size() < kPointerSize) {
    ThrowCorrupt(Where{pager.file_name(), page}, "an overflow row pointer is shorter than 4 bytes");
  }
  return ReadStoredRowPointer(ByteView(row.bytes, Where{pager.file_name(), page}), 0);
}

void CheckRowNumber(const Pager& pager, const DataPageRows& rows, RowPointer at) {
  if (at.row >= rows.size()) {
    ThrowFailure(platform::err::kRecordDeleted, "Row " + std::to_string(at.row) + " of page " +
                                                    std::to_string(at.page) + " in '" +
                                                    pager.file_name() + "' does not exist.");
  }
}

// The pages a new row may go to: the free-space map's, or without one the
// table's newest page.
std::vector<std::uint32_t> Candidates(Pager& pager, const TableDefinition& table) {
  if (HasFreeSpaceMap(table)) return ReadUsageMap(pager, table.free_space_pages, table.page).pages;
  UsageMap owned = ReadUsageMap(pager, table.owned_pages, table.page);
  // With no map and no owned pages there are no candidates, so PlaceRow goes straight to a new
  // page.
  if (owned.pages.empty()) return {};
  return {owned.pages.back()};
}

}  // namespace

RowPointer PlaceRow(Pager& pager, const TableDefinition& table, std::span<const std::byte> row,
                    std::uint16_t flags) {
  RequireRowFits(pager.format(), row.size());
  for (std::uint32_t page : Candidates(pager, table)) {
    if (!IsDataPageOf(pager, page, table)) continue;
    // The in-place append changes only a few bytes; it declines pages not in DataPageRows' layout,
    // which then go through the full read, append and write.
    if (const auto r = AppendRowInPlace(pager, page, table.page, row, flags)) {
      return RowPointer{page, *r};
    }
    DataPageRows rows = ReadRows(pager, page, table.page);
    if (rows.CanAppend(row.size())) {
      std::uint16_t r = rows.Append(PageRow{flags, {row.begin(), row.end()}});
      rows.Write(pager.Modify(page));
      return RowPointer{page, r};
    }
    // A page too full for this row leaves the map. The candidate list was read before the loop, so
    // removing the page does not disturb the iteration.
    if (HasFreeSpaceMap(table)) RemoveFromUsageMap(pager, table.free_space_pages, page);
  }
  std::uint32_t page = AllocatePage(pager);
  AddToUsageMap(pager, table.owned_pages, page);
  if (HasFreeSpaceMap(table)) AddToUsageMap(pager, table.free_space_pages, page);
  DataPageRows rows(pager.format(), table.page);
  std::uint16_t r = rows.Append(PageRow{flags, {row.begin(), row.end()}});
  rows.Write(pager.Modify(page));
  return RowPointer{page, r};
}

void RewriteRow(Pager& pager, const TableDefinition& table, RowPointer at,
                std::span<const std::byte> row) {
  RequireRowFits(pager.format(), row.size());
  // Same-size rows on laid-out pages are replaced in place; anything else, including overflow
  // slots, takes the slower path.
  if (ReplaceRowInPlace(pager, at, table.page, row)) return;
  DataPageRows home = ReadRows(pager, at.page, table.page);
  CheckRowNumber(pager, home, at);
  const PageRow& slot = home.row(at.row);
  if ((slot.flags & kRowOverflowFlag) != 0) {
    // Moved before: rewrite the moved row where it is when it fits there.
    RowPointer target = PointerOf(pager, slot, at.page);
    DataPageRows moved = ReadRows(pager, target.page, at.page);
    CheckRowNumber(pager, moved, target);
    if (moved.CanReplace(target.row, row.size())) {
      moved.Replace(target.row, PageRow{kRowDeletedFlag, {row.begin(), row.end()}});
      moved.Write(pager.Modify(target.page));
      return;
    }
    // The row is too big for where it is, so the moved row is freed, the row is placed anew, and
    // the home slot's pointer is updated.
    moved.Delete(target.row);
    moved.Write(pager.Modify(target.page));
    RowPointer next = PlaceRow(pager, table, row, kRowDeletedFlag);
    // PlaceRow may have appended to the home page, so the home rows are read again; writing the
    // older copy would lose that row.
    home = ReadRows(pager, at.page, table.page);
    home.Replace(at.row, PageRow{kRowOverflowFlag, PointerBytes(next)});
    home.Write(pager.Modify(at.page));
    return;
  }
  if (home.CanReplace(at.row, row.size())) {
    home.Replace(at.row, PageRow{slot.flags, {row.begin(), row.end()}});
    home.Write(pager.Modify(at.page));
    return;
  }
  // The slot must at least take the 4-byte pointer it will keep; if it cannot, the rewrite fails
  // as too large.
  if (!home.CanReplace(at.row, kPointerSize)) {
    ThrowFailure(platform::err::kRecordTooLarge,
                 "Page " + std::to_string(at.page) + " of '" + pager.file_name() +
                     "' has no room for the pointer to a moved row.");
  }
  RowPointer next = PlaceRow(pager, table, row, kRowDeletedFlag);
  home = ReadRows(pager, at.page, table.page);
  home.Replace(at.row, PageRow{kRowOverflowFlag, PointerBytes(next)});
  home.Write(pager.Modify(at.page));
}

void RemoveRow(Pager& pager, const TableDefinition& table, RowPointer at) {
  DataPageRows home = ReadRows(pager, at.page, table.page);
  CheckRowNumber(pager, home, at);
  const PageRow& slot = home.row(at.row);
  if ((slot.flags & kRowOverflowFlag) != 0) {
    RowPointer target = PointerOf(pager, slot, at.page);
    DataPageRows moved = ReadRows(pager, target.page, at.page);
    CheckRowNumber(pager, moved, target);
    moved.Delete(target.row);
    moved.Write(pager.Modify(target.page));
    // Each page that loses a row is offered back to the free-space map.
    if (HasFreeSpaceMap(table)) AddToUsageMap(pager, table.free_space_pages, target.page);
    // The home rows are read again because the moved row's page may be the home page, and writing
    // the older copy would undo that deletion.
    home = ReadRows(pager, at.page, table.page);
  }
  home.Delete(at.row);
  home.Write(pager.Modify(at.page));
  if (HasFreeSpaceMap(table)) AddToUsageMap(pager, table.free_space_pages, at.page);
}

}  // namespace mdb
