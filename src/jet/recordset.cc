/*
 * Recordset and RecordsetField pass each call straight to the RecordsetState the recordset owns. A
 * field is only a pointer to that state plus a position, so it holds no value and reads or writes
 * through the state on every call.
 */
#include "jet/recordset.h"

#include "jet/recordset_state.h"

namespace jet {

const std::string& RecordsetField::Name() const {
  return state_->FieldName(position_);
}
Value RecordsetField::GetValue() const {
  return state_->Get(position_);
}
void RecordsetField::SetValue(Value value) {
  state_->Set(position_, std::move(value));
}
std::int16_t RecordsetField::Type() const {
  return state_->FieldType(position_);
}

// Moves and the destructor are defaulted here, where RecordsetState is a complete type, as its
// unique_ptr member needs.
Recordset::Recordset(std::unique_ptr<RecordsetState> state) : state_(std::move(state)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

std::int16_t Recordset::FieldCount() const {
  return static_cast<std::int16_t>(state_->FieldCount());
}

RecordsetField Recordset::Fields(std::int16_t position) {
  // The position is checked once, when the field object is made.
  state_->CheckPosition(position);
  return RecordsetField(*state_, position);
}

RecordsetField Recordset::Fields(std::string_view name) {
  // The name is resolved to a position at once; FieldPosition throws when no field matches.
  return RecordsetField(*state_, state_->FieldPosition(name));
}

std::int32_t Recordset::RecordCount() const {
  return state_->RecordCount();
}
bool Recordset::EndOfFile() const {
  return state_->EndOfFile();
}
void Recordset::MoveFirst() {
  state_->MoveFirst();
}
void Recordset::MoveNext() {
  state_->MoveNext();
}
void Recordset::AddNew() {
  state_->AddNew();
}
void Recordset::Edit() {
  state_->Edit();
}
void Recordset::Update() {
  state_->Update();
}
void Recordset::Delete() {
  state_->Delete();
}
void Recordset::Close() {
  state_->Close();
}

}  // namespace jet
