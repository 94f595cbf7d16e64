// Table::Insert, Update and Delete: each one WriteScope that encodes the row,
// stores its long values, places it on a data page, keeps every index and
// writes the definition's counters back.

#include <algorithm>
#include <random>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/btree/index_maintenance.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/table/field_encoding.h"
#include "mdb/table/fixed_field_patch.h"
#include "mdb/table/long_value.h"
#include "mdb/table/long_value_writer.h"
#include "mdb/table/record.h"
#include "mdb/table/record_writer.h"
#include "mdb/table/row_placement.h"
#include "mdb/table/table_counters.h"
#include "mdb/table/table_scan.h"
#include "mdb/table/value_coercion.h"
#include "platform/error.h"

namespace mdb {
namespace {

void RequireWritable(Pager& pager) {
  if (!pager.writable()) {
    ThrowFailure(platform::err::kReadOnly,
                 "The database '" + pager.file_name() + "' is read-only: it cannot be changed.");
  }
}

void RequireColumnCount(const TableDefinition& table, const Row& row) {
  if (row.size() != table.columns.size()) {
    ThrowFailure(platform::err::kInvalidArgument,
                 "A row of " + std::to_string(row.size()) + " values was given for a table of " +
                     std::to_string(table.columns.size()) + " columns.");
  }
}

bool IsAutonumber(const ColumnDefinition& column) {
  return column.autonumber() && column.type == ColumnType::kLong;
}

// A new random Replication ID (version 4), as Jet gives an auto-GUID column.
Guid NewGuid() {
  std::random_device source;
  Guid guid;
  for (std::size_t i = 0; i < guid.bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k)
      guid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x40);  // version 4
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // variant
  return guid;
}

// The values converted to their columns; Null in an auto-GUID column takes a
// new Replication ID. The definition's counter holds
// the last autonumber given (a table of ids 1..52 keeps 52): Null in an
// autonumber column takes the number after it (on update the row keeps its
// number), and a greater number given there moves the counter up to it.
Row PrepareValues(TableDefinition& table, const Format& format, const Row& row, const Row* old) {
  Row values(row.size());
  for (std::size_t c = 0; c < row.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    values[c] = CoerceToColumn(column, format, row[c]);
    if (column.auto_guid() && column.type == ColumnType::kGuid && IsNull(values[c])) {
      values[c] = old ? (*old)[c] : Value{NewGuid()};
      continue;
    }
    if (!IsAutonumber(column)) continue;
    if (IsNull(values[c])) {
      if (old) {
        values[c] = (*old)[c];
      } else {
        ++table.next_autonumber;
        values[c] = static_cast<std::int32_t>(table.next_autonumber);
      }
    } else if (std::int32_t given = std::get<std::int32_t>(values[c]);
               given > 0 && static_cast<std::uint32_t>(given) > table.next_autonumber) {
      table.next_autonumber = static_cast<std::uint32_t>(given);
    }
  }
  return values;
}

// The stored row: fields encoded, small long values inline while the row
// stays within a page (the largest moved out first), the rest on long-value
// pages.
std::vector<std::byte> BuildRecord(Pager& pager, const TableDefinition& table, const Row& values) {
  const Format& format = pager.format();
  std::vector<EncodedField> fields;
  fields.reserve(values.size());
  for (std::size_t c = 0; c < values.size(); ++c)
    fields.push_back(EncodeField(table.columns[c], format, values[c]));

  std::vector<std::size_t> inline_values;
  std::vector<std::vector<std::byte>> data(fields.size());
  for (std::size_t c = 0; c < fields.size(); ++c) {
    EncodedField& field = fields[c];
    if (!field.present || !field.long_value) continue;
    data[c] = std::move(field.bytes);
    if (data[c].size() <= MaxInlineLongValue(format)) {
      field.bytes = InlineLongValue(data[c]);
      inline_values.push_back(c);
    } else {
      field.bytes = StoreLongValue(pager, table, table.columns[c], data[c]);
    }
  }
  std::sort(inline_values.begin(), inline_values.end(),
            [&](std::size_t a, std::size_t b) { return data[a].size() < data[b].size(); });
  std::vector<std::byte> row = EncodeRecord(table, format, fields);
  while (row.size() > MaxRowSize(format) && !inline_values.empty()) {
    std::size_t c = inline_values.back();
    inline_values.pop_back();
    fields[c].bytes = StoreLongValue(pager, table, table.columns[c], data[c]);
    row = EncodeRecord(table, format, fields);
  }
  RequireRowFits(format, row.size());
  return row;
}

// Frees the long values a stored row keeps on long-value pages.
void FreeLongValues(Pager& pager, const TableDefinition& table, const ByteView& row,
                    const std::vector<RawField>& fields) {
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    if (!IsLongValue(column.type) || !fields[c].present) continue;
    FreeLongValue(pager, table, column, ByteView(fields[c].bytes, row.where()));
  }
}

// Whether the old value of column c matters to a change of the row: its
// index entries are removed by key, and an autonumber or auto-GUID column
// keeps its value when given Null.
std::vector<bool> ColumnsOfOldRowInUse(const TableDefinition& table) {
  std::vector<bool> used(table.columns.size(), false);
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    used[c] = IsAutonumber(column) || (column.auto_guid() && column.type == ColumnType::kGuid);
  }
  for (const PhysicalIndex& index : table.physical_indexes) {
    for (const IndexColumn& column : index.columns) {
      if (column.column < used.size()) used[column.column] = true;
    }
  }
  return used;
}

// The values of the stored row that a change needs (see above); the other
// columns read as Null, which spares decoding texts and long values no one
// looks at.
Row OldValuesInUse(const TableDefinition& table, Pager& pager, const TextCodec& text,
                   const ByteView& row, const std::vector<RawField>& fields) {
  const std::vector<bool> used = ColumnsOfOldRowInUse(table);
  Row values(fields.size());
  for (std::size_t c = 0; c < fields.size() && c < used.size(); ++c) {
    if (used[c])
      values[c] = DecodeField(table.columns[c], fields[c], row, pager, text, row.where().page);
  }
  return values;
}

// A copy of the live row at `at` (3167 when it is deleted).
std::vector<std::byte> CurrentRow(Pager& pager, const TableDefinition& table, RowPointer at) {
  PageRef keep;
  std::optional<ByteView> bytes = ResolveRow(pager, at, table.page, keep);
  if (!bytes) {
    ThrowFailure(platform::err::kRecordDeleted, "Row " + std::to_string(at.row) + " of page " +
                                                    std::to_string(at.page) + " in '" +
                                                    pager.file_name() + "' is deleted.");
  }
  auto span = bytes->Slice(0, bytes->size());
  return {span.begin(), span.end()};
}

// Indexes the row as stored at `at`; a table without indexes needs no
// decoding of it.
void AddStoredRowToIndexes(Pager& pager, const DatabaseHeader& header, const TextCodec& text,
                           TableDefinition& table, const std::vector<std::byte>& bytes,
                           RowPointer at) {
  if (table.physical_indexes.empty()) return;
  const Row stored =
      DecodeRecord(table, pager, text, ByteView(bytes, Where{pager.file_name(), at.page}));
  AddRowToIndexes(pager, header, table, stored, at);
}

// The counters an insert, update or delete changes in the definition it
// works on in place, put back when the operation fails; the definition is
// then read again from the file on its next use, to be sure.
class CountersRestore {
 public:
  CountersRestore(TableDefinition& table, std::uint64_t& generation, std::uint64_t unknown)
      : table_(table),
        generation_(generation),
        unknown_(unknown),
        row_count_(table.row_count),
        next_autonumber_(table.next_autonumber),
        definition_pages_(table.pages.size()) {
    entry_counts_.reserve(table.physical_indexes.size());
    for (const PhysicalIndex& index : table.physical_indexes)
      entry_counts_.push_back(index.entry_count);
  }
  CountersRestore(const CountersRestore&) = delete;
  CountersRestore& operator=(const CountersRestore&) = delete;
  ~CountersRestore() {
    if (done_) return;
    table_.row_count = row_count_;
    table_.next_autonumber = next_autonumber_;
    if (table_.pages.size() > definition_pages_) table_.pages.resize(definition_pages_);
    for (std::size_t i = 0; i < entry_counts_.size() && i < table_.physical_indexes.size(); ++i)
      table_.physical_indexes[i].entry_count = entry_counts_[i];
    generation_ = unknown_;
  }

  void Keep() { done_ = true; }

 private:
  TableDefinition& table_;
  std::uint64_t& generation_;
  std::uint64_t unknown_;
  std::uint32_t row_count_;
  std::uint32_t next_autonumber_;
  std::size_t definition_pages_;
  std::vector<std::uint32_t> entry_counts_;
  bool done_ = false;
};

}  // namespace

void Table::Settle() {
  // Inside an operation of the caller's the change is not in the file yet and
  // may still be discarded: read the definition again next time.
  generation_ = db_->pager().pending() ? kUnknownGeneration : db_->pager().generation();
}

RowPointer Table::Insert(const Row& row, Row* stored) {
  Refresh();
  Pager& pager = db_->pager();
  RequireWritable(pager);
  RequireColumnCount(definition_, row);
  WriteScope scope(pager);
  TableDefinition& table = definition_;
  CountersRestore restore(table, generation_, kUnknownGeneration);
  Row values = PrepareValues(table, pager.format(), row, nullptr);
  std::vector<std::byte> bytes = BuildRecord(pager, table, values);
  RowPointer at = PlaceRow(pager, table, bytes, 0);
  AddStoredRowToIndexes(pager, db_->header(), db_->text(), table, bytes, at);
  ++table.row_count;
  WriteTableCounters(pager, table);
  scope.Commit();
  restore.Keep();
  Settle();
  if (stored) *stored = std::move(values);
  return at;
}

void Table::Update(RowPointer at, const Row& row, Row* stored) {
  Refresh();
  Pager& pager = db_->pager();
  RequireWritable(pager);
  RequireColumnCount(definition_, row);
  WriteScope scope(pager);
  TableDefinition& table = definition_;
  CountersRestore restore(table, generation_, kUnknownGeneration);
  const std::vector<std::byte> old_bytes = CurrentRow(pager, table, at);
  const ByteView old_view(old_bytes, Where{pager.file_name(), at.page});
  const std::vector<RawField> old_fields = SplitRecord(table, pager.format(), old_view);
  const Row old = OldValuesInUse(table, pager, db_->text(), old_view, old_fields);
  Row values = PrepareValues(table, pager.format(), row, &old);
  RemoveRowFromIndexes(pager, db_->header(), table, old, at);
  FreeLongValues(pager, table, old_view, old_fields);
  std::vector<std::byte> bytes = BuildRecord(pager, table, values);
  RewriteRow(pager, table, at, bytes);
  AddStoredRowToIndexes(pager, db_->header(), db_->text(), table, bytes, at);
  WriteTableCounters(pager, table);
  scope.Commit();
  restore.Keep();
  Settle();
  if (stored) *stored = std::move(values);
}

void Table::UpdateColumns(RowPointer at, const Row& row, std::span<const std::size_t> changed,
                          Row* stored) {
  Refresh();
  Pager& pager = db_->pager();
  RequireWritable(pager);
  RequireColumnCount(definition_, row);
  const Format& format = pager.format();
  std::vector<FieldPatch> patches;
  patches.reserve(changed.size());
  Row values;
  if (stored) values = row;
  for (std::size_t c : changed) {
    if (c >= row.size()) return Update(at, row, stored);
    Value value = CoerceToColumn(definition_.columns[c], format, row[c]);
    patches.push_back({c, EncodeField(definition_.columns[c], format, value)});
    if (stored) values[c] = std::move(value);
  }
  if (!PatchableColumns(definition_, patches)) return Update(at, row, stored);
  {
    WriteScope scope(pager);
    // Nothing is changed when the row cannot take the patch in place.
    if (!PatchFixedFields(pager, definition_, at, patches)) return Update(at, row, stored);
    scope.Commit();
  }
  Settle();
  if (stored) *stored = std::move(values);
}

void Table::Delete(RowPointer at) {
  Refresh();
  Pager& pager = db_->pager();
  RequireWritable(pager);
  WriteScope scope(pager);
  TableDefinition& table = definition_;
  CountersRestore restore(table, generation_, kUnknownGeneration);
  const std::vector<std::byte> old_bytes = CurrentRow(pager, table, at);
  const ByteView old_view(old_bytes, Where{pager.file_name(), at.page});
  const std::vector<RawField> old_fields = SplitRecord(table, pager.format(), old_view);
  const Row old = OldValuesInUse(table, pager, db_->text(), old_view, old_fields);
  RemoveRowFromIndexes(pager, db_->header(), table, old, at);
  FreeLongValues(pager, table, old_view, old_fields);
  RemoveRow(pager, table, at);
  if (table.row_count > 0) --table.row_count;
  WriteTableCounters(pager, table);
  scope.Commit();
  restore.Keep();
  Settle();
}

}  // namespace mdb
