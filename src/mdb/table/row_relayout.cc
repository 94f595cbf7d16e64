/*
 * Rewrites each stored row of a table into a new column layout and keeps the definition's
 * references in step with it. RelayOutRows snapshots every row with its address. For each row it
 * splits the old record, builds the new field list from carried or newly filled fields, frees the
 * long values of dropped columns and re-encodes the record at the same address.
 * CarryColumnReferences inverts the column mapping so that index key columns and long-value maps
 * point at the new positions and numbers.
 */
#include "mdb/table/row_relayout.h"

#include <utility>
#include <vector>

#include "mdb/base/errors.h"
#include "mdb/table/field_encoding.h"
#include "mdb/table/long_value_writer.h"
#include "mdb/table/record.h"
#include "mdb/table/record_writer.h"
#include "mdb/table/row_placement.h"
#include "mdb/table/table_scan.h"
#include "mdb/table/value_coercion.h"

namespace mdb {
namespace {

// One row captured before any rewriting begins: its address and an owned copy of its bytes, so
// later rewrites cannot change what the loop reads.
struct StoredRow {
  RowPointer at;
  std::vector<std::byte> bytes;
};

std::vector<StoredRow> CopyRows(Pager& pager, const TableDefinition& table) {
  std::vector<StoredRow> rows;
  ScanRows(pager, table, [&](RowPointer at, const ByteView& row) {
    const auto bytes = row.Slice(0, row.size());
    rows.push_back({at, {bytes.begin(), bytes.end()}});
  });
  return rows;
}

EncodedField CarriedOver(const RawField& field) {
  EncodedField out;
  out.present = field.present;
  out.flag = field.flag;
  out.bytes.assign(field.bytes.begin(), field.bytes.end());
  return out;
}

// Builds the field of a column that has no source. fill is called once per row, so each row may
// get its own value. A value that encodes as a present long value is refused, since no long-value
// pages are written here; a Null Memo is not present and passes.
EncodedField NewField(const Pager& pager, const RowRelayout& relayout, std::size_t column) {
  const ColumnDefinition& definition = relayout.after.columns[column];
  Value value = relayout.fill ? relayout.fill(column) : Value{Null{}};
  // A Yes/No column has no Null: its rows read No.
  if (IsNull(value) && definition.type == ColumnType::kBoolean) value = false;
  EncodedField field =
      EncodeField(definition, pager.format(), CoerceToColumn(definition, pager.format(), value));
  if (field.long_value && field.present) {
    ThrowFailure(platform::err::kInvalidArgument,
                 "The new column '" + definition.name + "' cannot be filled with a long value.");
  }
  return field;
}

// Frees the long values of the columns that `after` does not keep.
void FreeDroppedLongValues(Pager& pager, const RowRelayout& relayout, const ByteView& row,
                           const std::vector<RawField>& fields) {
  // A column of before is kept when some source names it; out-of-range sources are ignored.
  // Example: three old columns and sources {0, nullopt, 2} give kept {true, false, true}, so only
  // column 1's long value, if present, is freed.
  std::vector<bool> kept(relayout.before.columns.size(), false);
  for (const std::optional<std::size_t>& source : relayout.sources) {
    if (source && *source < kept.size()) kept[*source] = true;
  }
  for (std::size_t c = 0; c < fields.size() && c < kept.size(); ++c) {
    const ColumnDefinition& column = relayout.before.columns[c];
    if (kept[c] || !IsLongValue(column.type) || !fields[c].present) continue;
    FreeLongValue(pager, relayout.before, column, ByteView(fields[c].bytes, row.where()));
  }
}

}  // namespace

void RelayOutRows(Pager& pager, const RowRelayout& relayout) {
  const Format& format = pager.format();
  // Each row is re-encoded at the address it already has. RequireRowFits runs before RewriteRow,
  // so a row too large for a page throws before its page is changed.
  for (const StoredRow& stored : CopyRows(pager, relayout.before)) {
    const ByteView row(stored.bytes, Where{pager.file_name(), stored.at.page});
    const std::vector<RawField> fields = SplitRecord(relayout.before, format, row);
    std::vector<EncodedField> out;
    out.reserve(relayout.after.columns.size());
    for (std::size_t c = 0; c < relayout.after.columns.size(); ++c) {
      const std::optional<std::size_t> source = relayout.sources[c];
      out.push_back(source && *source < fields.size() ? CarriedOver(fields[*source])
                                                      : NewField(pager, relayout, c));
    }
    FreeDroppedLongValues(pager, relayout, row, fields);
    const std::vector<std::byte> bytes = EncodeRecord(relayout.after, format, out);
    RequireRowFits(format, bytes.size());
    RewriteRow(pager, relayout.after, stored.at, bytes);
  }
}

std::vector<LongValueMaps> CarryColumnReferences(
    const TableDefinition& before, TableDefinition& after,
    std::span<const std::optional<std::size_t>> sources) {
  // moved_to inverts sources. Sources {2, 0} give moved_to[0] = 1, moved_to[2] = 0 and moved_to[1]
  // = nullopt, so an index on old column 1 throws kFieldInIndex.
  std::vector<std::optional<std::size_t>> moved_to(before.columns.size());
  for (std::size_t c = 0; c < sources.size(); ++c) {
    if (sources[c] && *sources[c] < moved_to.size()) moved_to[*sources[c]] = c;
  }
  for (PhysicalIndex& index : after.physical_indexes) {
    for (IndexColumn& column : index.columns) {
      const std::optional<std::size_t> to =
          column.column < moved_to.size() ? moved_to[column.column] : std::nullopt;
      if (!to) {
        ThrowFailure(platform::err::kFieldInIndex,
                     "An index of the table still uses a column that is no longer there.");
      }
      column.column = *to;
      column.column_number = after.columns[*to].number;
    }
  }
  std::vector<LongValueMaps> gone;
  std::vector<LongValueMaps> kept;
  // A map follows its old column by column number. A map whose column has no new position is
  // returned to the caller and leaves the definition.
  for (const LongValueMaps& maps : after.long_value_maps) {
    std::optional<std::size_t> to;
    for (std::size_t c = 0; c < before.columns.size(); ++c) {
      if (before.columns[c].number == maps.column_number) to = moved_to[c];
    }
    if (!to) {
      gone.push_back(maps);
      continue;
    }
    LongValueMaps carried = maps;
    carried.column_number = after.columns[*to].number;
    kept.push_back(carried);
  }
  after.long_value_maps = std::move(kept);
  return gone;
}

}  // namespace mdb
