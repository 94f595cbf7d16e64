/*
 * Keeps a recordset's position, row list and edit buffer over one cached table. Rows are row
 * pointers into the file's table snapshot: a dynaset receives them at construction, while a
 * table-type recordset lists them on first need. Reads go through CurrentRow, which looks the
 * pointer up in the snapshot. AddNew or Edit fills buffer_ and written_, Set converts values into
 * the buffer, and Update writes it through the file state. Every public step first requires the
 * recordset to be open, and Table replaces a dropped table object with a fresh one of the same
 * name.
 */
#include "jet/recordset_state.h"

#include "jet/column_types.h"
#include "jet/errors.h"
#include "jet/value_convert.h"
#include "mdb/text/letter_case.h"

namespace jet {
namespace {

constexpr const char* kSource = dao_source::kRecordset;

[[noreturn]] void ThrowNoCurrentRecord() {
  ThrowDao(platform::err::kNoCurrentRecord, kSource, "No current record.");
}

}  // namespace

// This form takes the rows a SELECT matched, in their order, already listed.
RecordsetState::RecordsetState(std::shared_ptr<Connection> connection,
                               std::shared_ptr<CachedTable> table,
                               std::shared_ptr<const FieldList> fields,
                               std::vector<mdb::RowPointer> rows)
    : connection_(std::move(connection)),
      table_(std::move(table)),
      table_name_(table_->table.name()),
      fields_(std::move(fields)),
      rows_(std::move(rows)) {}

RecordsetState::RecordsetState(std::shared_ptr<Connection> connection,
                               std::shared_ptr<CachedTable> table,
                               std::shared_ptr<const FieldList> fields)
    : RecordsetState(std::move(connection), std::move(table), std::move(fields), {}) {
  // The table-type form defers listing to Rows, so a count or EOF test needs no list.
  rows_listed_ = false;
}

std::vector<mdb::RowPointer>& RecordsetState::Rows() {
  // The snapshot's rows are listed only once. Later additions through this recordset are appended
  // by Update, not by listing again.
  if (!rows_listed_) {
    CachedTable& table = Table();
    for (const auto& [at, row] : File().Snapshot(table).rows()) rows_.push_back(at);
    rows_listed_ = true;
  }
  return rows_;
}

void RecordsetState::RequireOpen() const {
  if (closed_) ThrowDao(platform::err::kObjectClosed, kSource, "The recordset is closed.");
}

FileState& RecordsetState::File() const {
  RequireOpen();
  return connection_->file(kSource);
}

CachedTable& RecordsetState::Table() {
  FileState& file = File();
  // A dropped cached table is fetched again by name from the file. File runs RequireOpen first, so
  // a closed recordset throws before its reset table_ is touched.
  if (table_->dropped) table_ = file.Table(table_name_, kSource);
  return *table_;
}

std::int16_t RecordsetState::FieldPosition(std::string_view name) const {
  RequireOpen();
  if (const std::optional<std::size_t> found = fields_->Find(name)) {
    return static_cast<std::int16_t>(*found);
  }
  ThrowDao(
      platform::err::kItemNotFound, kSource,
      "Item not found in this collection: the recordset has no field '" + std::string(name) + "'.");
}

void RecordsetState::CheckPosition(std::int16_t position) const {
  RequireOpen();
  if (position < 0 || static_cast<std::size_t>(position) >= fields_->size()) {
    ThrowDao(platform::err::kItemNotFound, kSource,
             "Item not found in this collection: the recordset has no field " +
                 std::to_string(position) + " (it has " + std::to_string(fields_->size()) + ").");
  }
}

const std::string& RecordsetState::FieldName(std::int16_t position) const {
  CheckPosition(position);
  return (*fields_)[position].name;
}

const mdb::ColumnDefinition& RecordsetState::Column(std::int16_t position) {
  CheckPosition(position);
  const auto& columns = Table().table.definition().columns;
  std::size_t column = (*fields_)[position].column;
  // A field bound to a column number past the current definition throws item-not-found.
  if (column >= columns.size()) {
    ThrowDao(platform::err::kItemNotFound, kSource,
             "The field '" + (*fields_)[position].name + "' is no longer in table '" + table_name_ +
                 "'.");
  }
  return columns[column];
}

std::int16_t RecordsetState::FieldType(std::int16_t position) {
  return DaoTypeOf(Column(position).type);
}

// The row found last is kept while the position and the snapshot stay (a
// snapshot's rows move only when rows are stored or removed).
const PackedRow& RecordsetState::CurrentRow() {
  // A position past the listed rows means there is no current record.
  if (position_ >= Rows().size()) ThrowNoCurrentRecord();
  CachedTable& table = Table();
  const TableSnapshot& snapshot = File().Snapshot(table);
  // The cached row is reused only while the position, the snapshot's serial and its change count
  // are all the same as when it was found.
  if (found_.row != nullptr && found_.position == position_ && found_.serial == snapshot.serial() &&
      found_.changes == snapshot.changes()) {
    return *found_.row;
  }
  const PackedRow* row = snapshot.Find(rows_[position_]);
  // A row pointer the snapshot no longer finds means the record was deleted.
  if (!row) ThrowDao(platform::err::kRecordDeleted, kSource, "The current record was deleted.");
  found_ = {row, position_, snapshot.serial(), snapshot.changes()};
  return *row;
}

Value RecordsetState::Get(std::int16_t position) {
  CheckPosition(position);
  std::size_t column = (*fields_)[position].column;
  // During AddNew or Edit reads come from the buffer, so written values show before Update. A
  // column past the buffer reads as a default Value.
  if (mode_ != Mode::kNone) return column < buffer_.size() ? buffer_[column] : Value{};
  const PackedRow& row = CurrentRow();
  return column < row.size() ? row.Get(column) : Value{};
}

void RecordsetState::Set(std::int16_t position, Value value) {
  // Column runs before the mode check, so a bad position reports item-not-found ahead of the
  // missing AddNew or Edit.
  const mdb::ColumnDefinition& column = Column(position);
  if (mode_ == Mode::kNone) {
    ThrowDao(
        platform::err::kUpdateWithoutEdit, kSource,
        "The field '" + (*fields_)[position].name + "' can only be written after AddNew or Edit.");
  }
  // The Jet 4 flag is passed to DaoSizeOf to give the field's size for the conversion.
  const bool jet4 = File().db().format().version == mdb::JetVersion::kJet4;
  FieldShape shape{(*fields_)[position].name, column.type, DaoSizeOf(column, jet4),
                   column.precision, column.scale};
  Value stored = ConvertForField(value, shape);
  std::size_t at = (*fields_)[position].column;
  // The buffer is indexed by table column, not by field position.
  buffer_[at] = std::move(stored);
  written_[at] = true;
}

std::int32_t RecordsetState::RecordCount() {
  RequireOpen();
  // An unlisted table-type recordset counts the snapshot's rows without listing them.
  if (!rows_listed_) {
    CachedTable& table = Table();
    return static_cast<std::int32_t>(File().Snapshot(table).rows().size());
  }
  return static_cast<std::int32_t>(rows_.size());
}

bool RecordsetState::EndOfFile() {
  RequireOpen();
  // Before any listing, EOF at position 0 just means the table has no rows.
  if (!rows_listed_ && position_ == 0) return RecordCount() == 0;
  return position_ >= Rows().size();
}

void RecordsetState::MoveFirst() {
  RequireOpen();
  if (Rows().empty()) ThrowNoCurrentRecord();
  // Moving drops any pending AddNew or Edit without writing it.
  mode_ = Mode::kNone;
  position_ = 0;
}

void RecordsetState::MoveNext() {
  RequireOpen();
  if (position_ >= Rows().size()) ThrowNoCurrentRecord();
  mode_ = Mode::kNone;
  // The position may reach one past the last row, where EndOfFile is true and another MoveNext
  // throws.
  ++position_;
}

void RecordsetState::AddNew() {
  File().RequireWritable(kSource);
  std::size_t count = Table().table.definition().columns.size();
  // One slot per column of the current definition, each a default Value and marked unwritten.
  buffer_.assign(count, Value{});
  written_.assign(count, false);
  mode_ = Mode::kAdd;
}

void RecordsetState::Edit() {
  File().RequireWritable(kSource);
  CurrentRow().UnpackInto(buffer_);
  written_.assign(buffer_.size(), false);
  const TableSnapshot& snapshot = File().Snapshot(Table());
  // Update compares the snapshot serial and change count recorded here to tell whether the row
  // changed meanwhile.
  edit_snapshot_ = snapshot.serial();
  edit_changes_ = snapshot.changes();
  mode_ = Mode::kEdit;
}

// Jet refuses an empty text in a field that does not allow one.
void RecordsetState::CheckZeroLength() {
  const auto& columns = Table().table.definition().columns;
  for (std::size_t i = 0; i < columns.size() && i < buffer_.size(); ++i) {
    // Only written columns are checked, so an empty text already stored in the row passes.
    if (!written_[i] || columns[i].allow_zero_length) continue;
    const Value& v = buffer_[i];
    bool empty = (std::holds_alternative<mdb::Text>(v) && std::get<mdb::Text>(v).utf8.empty()) ||
                 (std::holds_alternative<mdb::Memo>(v) && std::get<mdb::Memo>(v).utf8.empty());
    if (empty) {
      ThrowDao(platform::err::kZeroLengthText, kSource,
               "The field '" + columns[i].name + "' cannot hold a zero-length string.");
    }
  }
}

void RecordsetState::Update() {
  RequireOpen();
  if (mode_ == Mode::kNone) {
    ThrowDao(platform::err::kUpdateWithoutEdit, kSource, "Update without AddNew or Edit.");
  }
  CheckZeroLength();
  CachedTable& table = Table();
  if (mode_ == Mode::kAdd) {
    // An unlisted table-type recordset finds the new row in the table when
    // it lists the rows.
    bool at_end = rows_listed_ && position_ >= rows_.size();
    mdb::RowPointer at = File().Insert(table, buffer_, kSource);
    if (rows_listed_) rows_.push_back(at);
    if (at_end) position_ = rows_.size();
  } else {
    // A row changed by another recordset since Edit is written whole, as
    // this one holds it.
    const TableSnapshot& snapshot = File().Snapshot(table);
    const bool unchanged =
        snapshot.serial() == edit_snapshot_ && snapshot.changes() == edit_changes_;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < written_.size(); ++i) {
      // With 5 columns and only column 1 written, an unchanged snapshot sends {1}; a changed one
      // sends all five, {0, 1, 2, 3, 4}.
      if (written_[i] || !unchanged) changed.push_back(i);
    }
    File().Update(table, rows_[position_], buffer_, changed, kSource);
  }
  mode_ = Mode::kNone;
}

void RecordsetState::Delete() {
  File().RequireWritable(kSource);
  // Called only for its checks; the row itself is not used.
  CurrentRow();  // 3021 without a current record, 3167 when it is deleted
  mode_ = Mode::kNone;
  // The position is left on the deleted row; CurrentRow then reports it as deleted.
  File().Delete(Table(), rows_[position_], kSource);
}

void RecordsetState::Close() {
  RequireOpen();
  closed_ = true;
  // Later calls fail in RequireOpen before they could use the reset table.
  mode_ = Mode::kNone;
  // The table keeps the file's pages; a closed recordset holds on to nothing.
  table_.reset();
}

}  // namespace jet
