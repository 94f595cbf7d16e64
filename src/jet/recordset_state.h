#pragma once
// The working part of a Recordset: its fields (each a column of the base
// table), the addresses of its rows in order, the current position, and the
// row being edited or added. Values are read from the table's snapshot, and
// a stored edit goes to the base row at its address.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/connection.h"
#include "jet/dao_types.h"
#include "jet/field_list.h"
#include "jet/file_state.h"

namespace jet {

class RecordsetState {
 public:
  // A dynaset over the given rows, in their order.
  RecordsetState(std::shared_ptr<Connection> connection, std::shared_ptr<CachedTable> table,
                 std::shared_ptr<const FieldList> fields, std::vector<mdb::RowPointer> rows);
  // A table-type recordset over every row of the table, in stored order.
  // The rows are listed when the recordset first moves, so that opening
  // one (to read its fields or to add rows) costs nothing per row.
  RecordsetState(std::shared_ptr<Connection> connection, std::shared_ptr<CachedTable> table,
                 std::shared_ptr<const FieldList> fields);

  std::size_t FieldCount() const { return fields_->size(); }
  // 3265 when there is no such field.
  std::int16_t FieldPosition(std::string_view name) const;
  void CheckPosition(std::int16_t position) const;
  const std::string& FieldName(std::int16_t position) const;
  std::int16_t FieldType(std::int16_t position);

  Value Get(std::int16_t position);
  void Set(std::int16_t position, Value value);

  std::int32_t RecordCount();
  bool EndOfFile();
  void MoveFirst();
  void MoveNext();
  void AddNew();
  void Edit();
  void Update();
  void Delete();
  void Close();

 private:
  enum class Mode { kNone, kEdit, kAdd };

  void RequireOpen() const;
  FileState& File() const;
  CachedTable& Table();
  const mdb::ColumnDefinition& Column(std::int16_t position);
  const PackedRow& CurrentRow();
  void CheckZeroLength();
  // The rows, listing a table-type recordset's rows on first use.
  std::vector<mdb::RowPointer>& Rows();

  std::shared_ptr<Connection> connection_;
  std::shared_ptr<CachedTable> table_;
  std::string table_name_;
  std::shared_ptr<const FieldList> fields_;
  std::vector<mdb::RowPointer> rows_;
  bool rows_listed_ = true;   // false: a table's rows, not yet listed
  std::size_t position_ = 0;  // rows_.size(): end of file
  Mode mode_ = Mode::kNone;
  mdb::Row buffer_;
  std::vector<bool> written_;
  // The serial and changes() of the snapshot the edited row came from: while
  // they hold, the fields not written are those of the stored row.
  std::uint64_t edit_snapshot_ = 0;
  std::uint64_t edit_changes_ = 0;
  bool closed_ = false;
  // The row CurrentRow found last, and where and when it was found.
  struct FoundRow {
    const PackedRow* row = nullptr;
    std::size_t position = 0;
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
  };
  FoundRow found_;
};

}  // namespace jet
