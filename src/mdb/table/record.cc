/*
 * Turns a stored row into one value per table column. SplitRecord reads the column count and null
 * mask, then slices each present column out of the row. A fixed column is taken at its fixed
 * offset, and a variable one between two entries of the offset table that VarOffsets decodes from
 * the row's end. DecodeField converts a slice by column type, following long-value references
 * through the pager, and DecodeRecord does both steps for a whole row.
 */
#include "mdb/table/record.h"

#include <string>

#include "mdb/table/long_value.h"

namespace mdb {

std::size_t FixedFieldSize(const ColumnDefinition& column) {
  // A Yes/No value is its bit in the null mask.
  if (column.type == ColumnType::kBoolean) return 0;
  // Types for which FixedTypeSize gives 0 take the column's declared length.
  std::uint16_t size = FixedTypeSize(column.type);
  return size != 0 ? size : column.length;
}

namespace {

// Offsets of the variable-length data: entry i starts column i, the entry
// after the last is the end of the data.
std::vector<std::size_t> VarOffsets(const Format& format, const ByteView& row, std::size_t mask) {
  const std::size_t n = row.size();
  std::vector<std::size_t> offsets;
  // Jet 4 keeps a two-byte count just before the mask and two-byte entries below it, with entry 0
  // highest; count + 1 entries are read, the last being the end of the data.
  if (format.jet4()) {
    if (n < mask + 4) row.Fail("a row is too short for its variable-column table");
    std::size_t count = row.U16(n - mask - 2);
    if ((count + 2) * 2 + mask > n) row.Fail("a row's variable-column count is too large");
    for (std::size_t i = 0; i <= count; ++i) offsets.push_back(row.U16(n - mask - 4 - i * 2));
    return offsets;
  }
  // Jet 3 entries are single bytes; a jump table of (n - 1) / 256 bytes between the count byte and
  // the entries supplies their high part.
  if (n < mask + 2) row.Fail("a row is too short for its variable-column table");
  const std::size_t last = n - 1;
  std::size_t count = row.U8(last - mask);
  // Dummy example: a 258-byte row with a 1-byte mask and 2 variable columns has one jump byte, but
  // its end entry sits at 252, below 256, so that byte is dropped.
  std::size_t jumps = (n - 1) / 256;
  if (mask + jumps + 2 + count > n) row.Fail("a row's variable-column table is too large");
  std::size_t table_end = last - mask - jumps - 1;  // offset of the first entry
  // The jump count follows the row size, so the last entry may be a dummy.
  if (jumps > 0 && (table_end - count) / 256 < jumps) --jumps;
  // A jump byte names the first entry that reaches the next 256-byte segment, and every entry from
  // there on gains 256. Example: 307 bytes, 1-byte mask, 3 variable columns and jump byte 2 turn
  // the stored 10, 150, 24, 44 into 10, 150, 280, 300.
  std::size_t used = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    while (used < jumps && i == row.U8(last - mask - used - 1)) ++used;
    offsets.push_back(row.U8(table_end - i) + used * 256);
  }
  return offsets;
}

}  // namespace

std::vector<RawField> SplitRecord(const TableDefinition& table, const Format& format,
                                  const ByteView& row) {
  const std::size_t header = format.row_column_count_size;
  if (row.size() < header) row.Fail("a row is shorter than its column count");
  std::size_t stored = format.jet4() ? row.U16(0) : row.U8(0);
  std::size_t mask_size = (stored + 7) / 8;
  if (mask_size + header > row.size()) row.Fail("a row's null mask is longer than the row");
  ByteView mask = row.SubView(row.size() - mask_size, mask_size);
  // A column number at or past the stored count always gives a clear bit, so such a column reads
  // as absent, and a Yes/No column as false.
  auto bit = [&](std::uint16_t number) {
    return number < stored && (mask.U8(number / 8) & (1u << (number % 8))) != 0;
  };

  std::vector<std::size_t> var_offsets;
  bool have_var_offsets = false;
  std::vector<RawField> fields(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    RawField& field = fields[c];
    // Yes/No columns are always present; their mask bit is the value, not a null marker.
    if (column.type == ColumnType::kBoolean) {
      field.present = true;
      field.flag = bit(column.number);
      continue;
    }
    if (!bit(column.number)) continue;
    if (column.fixed()) {
      field.bytes = row.Slice(header + column.fixed_offset, FixedFieldSize(column));
    } else {
      // The offset table is decoded once per row, and only when some variable column has its bit
      // set.
      if (!have_var_offsets) {
        var_offsets = VarOffsets(format, row, mask_size);
        have_var_offsets = true;
      }
      if (column.var_index + std::size_t{1} >= var_offsets.size()) continue;  // added later
      std::size_t start = var_offsets[column.var_index];
      std::size_t end = var_offsets[column.var_index + 1];
      if (start > end || end > row.size() - mask_size || start < header) {
        row.Fail("column '" + column.name + "' lies at " + std::to_string(start) + ".." +
                 std::to_string(end) + ", outside its row");
      }
      field.bytes = row.Slice(start, end - start);
    }
    field.present = true;
  }
  return fields;
}

// Fixed-size types first check through need that the slice is long enough; Text and Binary take
// the slice at any length.
Value DecodeField(const ColumnDefinition& column, const RawField& field, const ByteView& row,
                  Pager& pager, const TextCodec& text, std::uint32_t page) {
  if (!field.present) return Null{};
  ByteView v(field.bytes, row.where());
  auto need = [&](std::size_t size) {
    if (v.size() < size) {
      row.Fail("column '" + column.name + "' holds " + std::to_string(v.size()) +
               " bytes, fewer than its type needs");
    }
  };
  switch (column.type) {
    case ColumnType::kBoolean:
      return field.flag;
    case ColumnType::kByte:
      need(1);
      return v.U8(0);
    case ColumnType::kInteger:
      need(2);
      return v.I16(0);
    case ColumnType::kLong:
      need(4);
      return v.I32(0);
    case ColumnType::kCurrency:
      need(8);
      return Currency{v.I64(0)};
    case ColumnType::kSingle:
      need(4);
      return v.F32(0);
    case ColumnType::kDouble:
      need(8);
      return v.F64(0);
    case ColumnType::kDateTime:
      need(8);
      return Date{v.F64(0)};
    case ColumnType::kGuid: {
      need(16);
      Guid g;
      for (std::size_t i = 0; i < 16; ++i) g.bytes[i] = v.U8(i);
      return g;
    }
    // A sign byte, nonzero for negative, is followed by four 32-bit magnitude words; precision and
    // scale come from the column.
    case ColumnType::kDecimal: {
      need(17);
      Decimal d;
      d.negative = v.U8(0) != 0;
      for (std::size_t i = 0; i < 4; ++i) d.magnitude[i] = v.U32(1 + i * 4);
      d.precision = column.precision;
      d.scale = column.scale;
      if (d.scale > 38) row.Fail("column '" + column.name + "' has a decimal scale over 38");
      return d;
    }
    case ColumnType::kText:
      return Text{text.DecodeValue(field.bytes)};
    case ColumnType::kBinary:
    case ColumnType::kFixedBinary:
      return Binary{{field.bytes.begin(), field.bytes.end()}};
    case ColumnType::kMemo:
    case ColumnType::kOle: {
      // An empty slice reads as Null; otherwise it must hold a whole reference, which
      // ReadLongValue follows from the row's page.
      if (v.size() == 0) return Null{};
      need(kLongValueReferenceSize);
      std::vector<std::byte> data = ReadLongValue(pager, v, page);
      if (column.type == ColumnType::kOle) return Ole{std::move(data)};
      return Memo{text.DecodeValue(data)};
    }
  }
  return Null{};
}

Row DecodeRecord(const TableDefinition& table, Pager& pager, const TextCodec& text,
                 const ByteView& row) {
  std::vector<RawField> fields = SplitRecord(table, pager.format(), row);
  Row values;
  values.reserve(fields.size());
  for (std::size_t c = 0; c < fields.size(); ++c) {
    values.push_back(DecodeField(table.columns[c], fields[c], row, pager, text, row.where().page));
  }
  return values;
}

}  // namespace mdb
