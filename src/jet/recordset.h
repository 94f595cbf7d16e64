#pragma once
// A DAO Recordset: a table-type recordset over a table's rows in stored
// order, or an updatable dynaset over the rows a SELECT matches.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/dao_types.h"

namespace jet {

class Connection;
class RecordsetState;
class Recordset;
class RecordsetFactory;

// One field of the current record: rs.Fields(x).
class RecordsetField {
 public:
  const std::string& Name() const;
  Value GetValue() const;      // 3021 without a current record
  void SetValue(Value value);  // 3020 outside AddNew/Edit
  std::int16_t Type() const;

 private:
  friend class Recordset;
  RecordsetField(RecordsetState& state, std::int16_t position)
      : state_(&state), position_(position) {}
  RecordsetState* state_;
  std::int16_t position_;
};

class Recordset {
 public:
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  std::int16_t FieldCount() const;               // rs.Fields.Count (6 overflow past 32767)
  RecordsetField Fields(std::int16_t position);  // 3265 out of range
  RecordsetField Fields(std::string_view name);  // letter case ignored; 3265 when none
  std::int32_t RecordCount() const;
  bool EndOfFile() const;  // rs.EOF
  void MoveFirst();        // 3021 on a recordset without rows
  void MoveNext();         // 3021 past the end
  void AddNew();
  void Edit();    // 3021 without a current record
  void Update();  // 3020 without AddNew/Edit; stores the row
  // Deletes the current record (3021 without one); the position stays on
  // it until the next move, and reading it then fails with 3167.
  void Delete();
  void Close();

 private:
  friend class RecordsetFactory;
  explicit Recordset(std::unique_ptr<RecordsetState> state);
  std::unique_ptr<RecordsetState> state_;
};

}  // namespace jet
