/*
 * Stores Memo/OLE data in a table's long-value pages and frees it again, making and reading the
 * 12-byte references long_value.h describes. StoreLongValue puts data that fits an empty page's
 * capacity in one row on a shared page, else in a chain of new pages. Each new page is entered in
 * the column's owned-pages map. InlineLongValue builds the inline form, which uses no page.
 * FreeLongValue walks the same shapes, deleting rows and releasing pages left empty.
 */
#include "mdb/table/long_value_writer.h"

#include <algorithm>
#include <set>

#include "mdb/base/errors.h"
#include "mdb/base/little_endian.h"
#include "mdb/base/row_pointer.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/data_page_writer.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/usage_map.h"
#include "mdb/table/long_value.h"

namespace mdb {
namespace {

constexpr std::size_t kNextPointerSize = 4;

// Writes a stored pointer: the row number in the first byte, then the page number in three bytes,
// low byte first. Example: page 0x012345, row 2 gives 02 45 23 01.
void PutPointer(std::vector<std::byte>& out, std::size_t at, RowPointer p) {
  out[at] = static_cast<std::byte>(p.row);
  for (std::size_t i = 0; i < 3; ++i) out[at + 1 + i] = static_cast<std::byte>(p.page >> (8 * i));
}

// The last four bytes of the reference stay zero.
std::vector<std::byte> Reference(std::uint32_t word, RowPointer at) {
  std::vector<std::byte> ref(kLongValueReferenceSize);
  StoreU32(ref, 0, word);
  PutPointer(ref, 4, at);
  return ref;
}

// The usage maps that own the column's long-value pages.
const LongValueMaps& MapsOf(const Pager& pager, const TableDefinition& table,
                            const ColumnDefinition& column) {
  for (const LongValueMaps& maps : table.long_value_maps)
    if (maps.column_number == column.number) return maps;
  ThrowCorrupt(Where{pager.file_name(), table.page},
               "column '" + column.name + "' has no usage map for its long values");
}

// The data bytes one row of an otherwise empty long-value page can take.
std::size_t PageCapacity(const Format& format) {
  // Page size minus the row table start and one 2-byte row slot.
  return format.page_size - format.data_row_table - 2;
}

std::uint32_t NewLongValuePage(Pager& pager, const LongValueMaps& maps) {
  std::uint32_t page = AllocatePage(pager);
  AddToUsageMap(pager, maps.owned_pages, page);
  return page;
}

void WriteRows(Pager& pager, std::uint32_t page, const DataPageRows& rows) {
  rows.Write(pager.Modify(page));
}

DataPageRows ReadRows(Pager& pager, std::uint32_t page, std::uint32_t referrer) {
  PageRef buffer = pager.Read(page, referrer);
  return DataPageRows::Read(pager.View(buffer, page), pager.format());
}

// One row on a shared page: the column's newest long-value page when it has
// room, else a new page.
RowPointer StoreSingleRow(Pager& pager, const TableDefinition& table, const LongValueMaps& maps,
                          std::span<const std::byte> data) {
  // Only the newest owned page is tried, and only if it bears the long-value mark and can take the
  // row; otherwise a new page is made.
  UsageMap owned = ReadUsageMap(pager, maps.owned_pages, table.page);
  if (!owned.pages.empty()) {
    std::uint32_t last = owned.pages.back();
    DataPageRows rows = ReadRows(pager, last, table.page);
    if (rows.owner() == kLongValuePageMark && rows.CanAppend(data.size())) {
      std::uint16_t r = rows.Append(PageRow{0, {data.begin(), data.end()}});
      WriteRows(pager, last, rows);
      return RowPointer{last, r};
    }
  }
  std::uint32_t page = NewLongValuePage(pager, maps);
  DataPageRows rows(pager.format(), kLongValuePageMark);
  std::uint16_t r = rows.Append(PageRow{0, {data.begin(), data.end()}});
  WriteRows(pager, page, rows);
  return RowPointer{page, r};
}

// A chain of full pages, each row the next row's pointer and a piece of data.
RowPointer StoreChain(Pager& pager, const LongValueMaps& maps, std::span<const std::byte> data) {
  // Each chain page holds one row of PageCapacity bytes, less the 4-byte pointer. The page count
  // is the ceiling: data of 2.5 pieces takes 3 pages.
  const std::size_t piece = PageCapacity(pager.format()) - kNextPointerSize;
  const std::size_t count = (data.size() + piece - 1) / piece;
  std::vector<std::uint32_t> pages;
  // All pages are allocated first, so each row can name the next page.
  for (std::size_t i = 0; i < count; ++i) pages.push_back(NewLongValuePage(pager, maps));
  for (std::size_t i = 0; i < count; ++i) {
    auto part = data.subspan(i * piece, std::min(piece, data.size() - i * piece));
    PageRow row;
    row.bytes.resize(kNextPointerSize);
    // The last row's pointer stays zero; readers stop by length before following it.
    if (i + 1 < count) PutPointer(row.bytes, 0, RowPointer{pages[i + 1], 0});
    row.bytes.insert(row.bytes.end(), part.begin(), part.end());
    DataPageRows rows(pager.format(), kLongValuePageMark);
    rows.Append(std::move(row));
    WriteRows(pager, pages[i], rows);
  }
  return RowPointer{pages.front(), 0};
}

void FreeRow(Pager& pager, const LongValueMaps& maps, RowPointer at, std::uint32_t referrer) {
  DataPageRows rows = ReadRows(pager, at.page, referrer);
  // A pointer past the page's rows is corruption.
  if (at.row >= rows.size()) {
    ThrowCorrupt(Where{pager.file_name(), at.page}, "a long value names a row the page lacks");
  }
  rows.Delete(at.row);
  // The page is kept while any row remains; once all are deleted it leaves the maps and is
  // released.
  if (!rows.AllDeleted()) {
    WriteRows(pager, at.page, rows);
    return;
  }
  RemoveFromUsageMap(pager, maps.owned_pages, at.page);
  // The free-space map is touched only when the column has one.
  if (maps.free_space_pages != RowPointer{})
    RemoveFromUsageMap(pager, maps.free_space_pages, at.page);
  ReleasePage(pager, at.page);
}

}  // namespace

std::size_t MaxInlineLongValue(const Format& format) {
  // Jet 4 allows up to 64 inline bytes, Jet 3 up to 32.
  return format.jet4() ? 64 : 32;
}

std::vector<std::byte> InlineLongValue(std::span<const std::byte> data) {
  // The inline kind bit with the length, an empty pointer, then the data itself.
  std::vector<std::byte> ref =
      Reference(kLongValueInline | static_cast<std::uint32_t>(data.size()), {});
  ref.insert(ref.end(), data.begin(), data.end());
  return ref;
}

std::vector<std::byte> StoreLongValue(Pager& pager, const TableDefinition& table,
                                      const ColumnDefinition& column,
                                      std::span<const std::byte> data) {
  const LongValueMaps& maps = MapsOf(pager, table, column);
  const auto length = static_cast<std::uint32_t>(data.size());
  // Data that fits one row of an empty page is stored as a single row; anything larger becomes a
  // chain.
  if (data.size() <= PageCapacity(pager.format())) {
    return Reference(kLongValueSingleRow | length, StoreSingleRow(pager, table, maps, data));
  }
  // A chain's kind bits are 0, so the word is just the length.
  return Reference(length, StoreChain(pager, maps, data));
}

void FreeLongValue(Pager& pager, const TableDefinition& table, const ColumnDefinition& column,
                   const ByteView& reference) {
  // Short, inline or zero-length references have nothing on pages to free.
  if (reference.size() < kLongValueReferenceSize) return;
  const std::uint32_t word = reference.U32(0);
  const std::uint32_t kind = word & kLongValueKindMask;
  if (kind == kLongValueInline || (word & ~kLongValueKindMask) == 0) return;
  const LongValueMaps& maps = MapsOf(pager, table, column);
  RowPointer at = ReadStoredRowPointer(reference, 4);
  if (kind == kLongValueSingleRow) {
    FreeRow(pager, maps, at, table.page);
    return;
  }
  // A chain: read each row's next pointer before its page may be released;
  // the length says where it ends.
  std::set<RowPointer> seen;
  std::uint32_t referrer = table.page;
  // The reference's length counts down by each row's data bytes, so the walk stops once the value
  // is covered.
  std::size_t remaining = word & ~kLongValueKindMask;
  while (remaining > 0) {
    if (at.page == 0)
      ThrowCorrupt(Where{pager.file_name(), referrer}, "a long-value chain ends early");
    if (!seen.insert(at).second) {
      ThrowCorrupt(Where{pager.file_name(), at.page}, "a long-value chain loops");
    }
    RowPointer next;
    {
      PageRef buffer = pager.Read(at.page, referrer);
      ByteView page = pager.View(buffer, at.page);
      RowSlot slot = LocateRow(page, pager.format(), at.row);
      if (std::size_t{slot.end} - slot.start < kNextPointerSize)
        page.Fail("a long-value chain row is too short");
      next = ReadStoredRowPointer(page, slot.start);
      remaining -=
          std::min<std::size_t>(remaining, std::size_t{slot.end} - slot.start - kNextPointerSize);
    }
    // The row is freed only after its next pointer has been read, since freeing may release the
    // page.
    FreeRow(pager, maps, at, referrer);
    referrer = at.page;
    at = next;
  }
}

}  // namespace mdb
