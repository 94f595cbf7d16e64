/*
 * Builds one stored row from encoded fields in the layout SplitRecord reads. EncodeRecord writes
 * the column count and copies present fixed fields into a zeroed fixed area. It then appends
 * present variable fields in var_index order while noting where each starts, adds the Jet 3 or Jet
 * 4 offset trailer, and ends with the null mask. The size helpers set the mask width and the fixed
 * area, and RequireRowFits rejects rows bigger than one data page takes.
 */
#include "mdb/table/record_writer.h"

#include <algorithm>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/little_endian.h"
#include "mdb/table/record.h"

namespace mdb {
namespace {

constexpr std::size_t kJet3Segment = 256;
constexpr std::uint8_t kUnusedJump = 0xFF;

bool IsVariable(const ColumnDefinition& column) {
  return column.type != ColumnType::kBoolean && !column.fixed();
}

// There is one slot per index up to the highest, so a gap in var_index still gets an empty entry.
std::size_t VarEntryCount(const TableDefinition& table) {
  std::size_t count = 0;
  for (const ColumnDefinition& c : table.columns)
    if (IsVariable(c)) count = std::max<std::size_t>(count, c.var_index + 1u);
  return count;
}

std::vector<std::byte> NullMask(const TableDefinition& table, std::span<const EncodedField> fields,
                                std::size_t column_count) {
  // Its width follows the stored column count, which can exceed the present columns; their unused
  // bits stay zero.
  std::vector<std::byte> mask((column_count + 7) / 8);
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    bool bit = column.type == ColumnType::kBoolean ? fields[c].flag : fields[c].present;
    if (bit)
      mask[column.number / 8] |= std::byte{static_cast<std::uint8_t>(1u << (column.number % 8))};
  }
  return mask;
}

// Jet 3's jump table: entry k names the first offset at or past (k+1)*256;
// its length follows the row's size, so the last entry may be unused.
std::vector<std::uint8_t> JumpTable(const std::vector<std::size_t>& offsets, std::size_t jumps) {
  std::vector<std::uint8_t> table(jumps, kUnusedJump);
  for (std::size_t k = 0; k < jumps; ++k) {
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      if (offsets[i] >= (k + 1) * kJet3Segment) {
        table[k] = static_cast<std::uint8_t>(i);
        break;
      }
    }
  }
  return table;
}

[[noreturn]] void RowTooLarge(std::size_t size) {
  ThrowFailure(platform::err::kRecordTooLarge,
               "The record is too large: it needs " + std::to_string(size) + " bytes.");
}

void AppendJet3Trailer(std::vector<std::byte>& row, const std::vector<std::size_t>& offsets,
                       std::size_t mask_size) {
  const std::size_t data_end = row.size();
  const std::size_t count = offsets.size() - 1;
  // base is the final size without jump bytes: the data, one byte per offset, the count byte and
  // the mask.
  const std::size_t base = data_end + offsets.size() + 1 + mask_size;
  // The jump count depends on a size that includes the jumps, so it grows until it equals the
  // reader's (size - 1) / 256; base 600 gives 2 and a 602-byte row.
  std::size_t jumps = 0;
  while ((base + jumps - 1) / kJet3Segment > jumps) jumps = (base + jumps - 1) / kJet3Segment;
  // Readers drop at most one unused jump entry.
  if (jumps > data_end / kJet3Segment + 1 || count > 0xFF) RowTooLarge(base + jumps);
  // Only each offset's low byte is kept, end-of-data entry first, so entry 0 lands next to the
  // jump table.
  for (std::size_t i = offsets.size(); i-- > 0;)
    row.push_back(static_cast<std::byte>(offsets[i] & 0xFF));
  std::vector<std::uint8_t> jump = JumpTable(offsets, jumps);
  // Jump entry 0 goes last, beside the count byte, where the reader starts.
  for (std::size_t k = jumps; k-- > 0;) row.push_back(std::byte{jump[k]});
  row.push_back(static_cast<std::byte>(count));
}

void AppendJet4Trailer(std::vector<std::byte>& row, const std::vector<std::size_t>& offsets) {
  const std::size_t count = offsets.size() - 1;
  const std::size_t at = row.size();
  row.resize(at + offsets.size() * 2 + 2);
  // Entry i lands at (count - i) * 2, so entry 0 sits just below the count stored next.
  for (std::size_t i = 0; i < offsets.size(); ++i) StoreU16(row, at + (count - i) * 2, offsets[i]);
  StoreU16(row, at + offsets.size() * 2, count);
}

}  // namespace

void RequireRowFits(const Format& format, std::size_t size) {
  if (size > MaxRowSize(format)) RowTooLarge(size);
}

std::size_t MaxRowSize(const Format& format) {
  // A page holding a single row: its header and one row-table entry aside.
  return format.page_size - format.data_row_table - 2;
}

std::size_t StoredColumnCount(const TableDefinition& table) {
  std::size_t count = table.max_columns;
  for (const ColumnDefinition& c : table.columns)
    count = std::max<std::size_t>(count, c.number + 1u);
  return count;
}

std::size_t FixedAreaSize(const TableDefinition& table) {
  std::size_t size = 0;
  for (const ColumnDefinition& c : table.columns)
    if (c.type != ColumnType::kBoolean && c.fixed())
      size = std::max(size, c.fixed_offset + FixedFieldSize(c));
  return size;
}

std::vector<std::byte> EncodeRecord(const TableDefinition& table, const Format& format,
                                    std::span<const EncodedField> fields) {
  const std::size_t header = format.row_column_count_size;
  const std::size_t column_count = StoredColumnCount(table);
  // The vector starts zeroed, so absent fixed fields and the gaps between fixed offsets are stored
  // as zeros.
  std::vector<std::byte> row(header + FixedAreaSize(table));
  if (format.jet4()) {
    StoreU16(row, 0, column_count);
  } else {
    row[0] = static_cast<std::byte>(column_count);
  }
  std::vector<const EncodedField*> by_var_index(VarEntryCount(table), nullptr);
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    const EncodedField& field = fields[c];
    if (!field.present || column.type == ColumnType::kBoolean) continue;
    if (IsVariable(column)) {
      by_var_index[column.var_index] = &field;
    } else {
      std::copy(field.bytes.begin(), field.bytes.end(),
                row.begin() + static_cast<std::ptrdiff_t>(header + column.fixed_offset));
    }
  }
  std::vector<std::byte> mask = NullMask(table, fields, column_count);
  if (!by_var_index.empty()) {
    std::vector<std::size_t> offsets;
    // An absent variable field gets an entry equal to the next one, which makes a zero-length
    // slice.
    for (const EncodedField* field : by_var_index) {
      offsets.push_back(row.size());
      if (field) row.insert(row.end(), field->bytes.begin(), field->bytes.end());
    }
    offsets.push_back(row.size());
    if (format.jet4()) {
      AppendJet4Trailer(row, offsets);
    } else {
      AppendJet3Trailer(row, offsets, mask.size());
    }
  } else if (row.size() + mask.size() < kMinRowSize) {
    row.resize(kMinRowSize - mask.size());
  }
  row.insert(row.end(), mask.begin(), mask.end());
  return row;
}

}  // namespace mdb
