/*
 * Checks whether a set of field changes can be written straight into a stored row, and writes them
 * when it can. PatchFixedFields does not recheck column kinds, so it relies on patches that
 * PatchableColumns has accepted. It first checks the page and row in a read-only pass. Only then
 * does it take the page for modification, rewriting each field's fixed bytes and its null-mask
 * bit.
 */
#include "mdb/table/fixed_field_patch.h"

#include <algorithm>

#include "mdb/base/byte_view.h"
#include "mdb/base/column_type.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/table/record.h"
#include "mdb/table/record_writer.h"

namespace mdb {
namespace {

bool InAnyIndex(const TableDefinition& table, std::size_t column) {
  for (const PhysicalIndex& index : table.physical_indexes) {
    for (const IndexColumn& key : index.columns) {
      if (key.column == column) return true;
    }
  }
  return false;
}

// The column's bit is bit number % 8 of byte number / 8 from the mask start. Example: column 10 is
// bit 2 of byte 1.
void SetMaskBit(PageBuffer& page, std::size_t mask_start, std::uint16_t number, bool set) {
  std::byte& bits = page[mask_start + number / 8u];
  const auto bit = std::byte{static_cast<std::uint8_t>(1u << (number % 8u))};
  bits = set ? (bits | bit) : (bits & ~bit);
}

}  // namespace

bool PatchableColumns(const TableDefinition& table, std::span<const FieldPatch> patches) {
  return std::all_of(patches.begin(), patches.end(), [&](const FieldPatch& patch) {
    // Refuses an out-of-range column or an encoded long value, since neither has a fixed slot to
    // overwrite.
    if (patch.column >= table.columns.size() || patch.field.long_value) return false;
    const ColumnDefinition& column = table.columns[patch.column];
    const bool fixed = column.type == ColumnType::kBoolean || column.fixed();
    return fixed && !IsLongValue(column.type) && !column.autonumber() && !column.auto_guid() &&
           !InAnyIndex(table, patch.column);
  });
}

bool PatchFixedFields(Pager& pager, const TableDefinition& table, RowPointer at,
                      std::span<const FieldPatch> patches) {
  const Format& format = pager.format();
  const std::size_t header = format.row_column_count_size;
  const std::size_t columns = StoredColumnCount(table);
  // One mask bit per stored column, rounded up to whole bytes: 9 columns need 2 bytes.
  const std::size_t mask_size = (columns + 7) / 8;
  std::size_t start = 0;
  std::size_t mask_start = 0;
  {
    const PageRef buffer = pager.Read(at.page, table.page);
    const ByteView page = pager.View(buffer, at.page);
    // The page must be big enough for its row table, be a data page owned by this table and have
    // the row.
    if (page.size() < format.data_row_table + 2 ||
        page.U8(0) != static_cast<std::uint8_t>(PageKind::kData) ||
        DataPageOwner(page) != table.page || at.row >= DataPageRowCount(page, format)) {
      return false;
    }
    const RowSlot slot = LocateRow(page, format, at.row);
    if (slot.deleted || slot.overflow) return false;
    start = slot.start;
    const std::size_t length = slot.end - slot.start;
    const std::size_t stored_columns =
        format.jet4() ? page.U16(start) : std::size_t{page.U8(start)};
    // Offsets are only valid if the row stores exactly this column count and holds the whole fixed
    // area plus the mask.
    if (stored_columns != columns || length < header + FixedAreaSize(table) + mask_size) {
      return false;
    }
    // The null mask fills the last mask_size bytes of the row.
    mask_start = slot.end - mask_size;
  }
  PageBuffer& page = pager.Modify(at.page);
  for (const FieldPatch& patch : patches) {
    const ColumnDefinition& column = table.columns[patch.column];
    if (column.type == ColumnType::kBoolean) {
      // A Yes/No value lives only in its mask bit; it has no bytes in the fixed area.
      SetMaskBit(page, mask_start, column.number, patch.field.flag);
      continue;
    }
    const std::size_t offset = start + header + column.fixed_offset;
    const std::size_t size = FixedFieldSize(column);
    // Zeroing the slot first leaves zeros for a Null and zero-pads a shorter value.
    std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(offset), size, std::byte{0});
    if (patch.field.present) {
      std::copy_n(patch.field.bytes.begin(), std::min(size, patch.field.bytes.size()),
                  page.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    // The mask bit is set when a value is present and cleared for Null.
    SetMaskBit(page, mask_start, column.number, patch.field.present);
  }
  return true;
}

}  // namespace mdb
