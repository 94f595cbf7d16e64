/*
 * Defines the DAO definition objects. A Field or Fields collection stands alone until it is given
 * a connection and table name, either by Load or by TableDefs for a stored table. From then on,
 * Append, Delete and SetName write to the file through the connection. After Append or Delete, the
 * collection rebuilds items_ from the table's columns. TableDef reads a stored table's fields on
 * the first call to fields(). ColumnDesignOf turns a Field into the column description used to
 * create a table or add a column.
 */
#include "jet/table_def.h"

#include "jet/column_types.h"
#include "jet/connection.h"
#include "jet/errors.h"
#include "mdb/text/letter_case.h"

namespace jet {

Field::Field(std::string name, std::int16_t type, std::int32_t size)
    : name_(std::move(name)), type_(type), size_(size) {}

void Field::SetName(std::string_view name) {
  // The file is renamed first, so if the rename throws, name_ keeps its old value.
  if (connection_) {
    connection_->file(dao_source::kField).RenameColumn(table_, name_, name, dao_source::kField);
  }
  name_ = std::string(name);
}

// Any field that carries a connection is refused, so these setters work only before the field
// joins a stored table.
void Field::RequireUnstored() const {
  if (connection_) {
    ThrowDao(platform::err::kInvalidOperation, dao_source::kField,
             "Invalid operation: the field '" + name_ + "' of the stored table '" + table_ +
                 "' cannot be changed this way.");
  }
}

void Field::SetRequired(bool required) {
  RequireUnstored();
  required_ = required;
}

void Field::SetAllowZeroLength(bool allow) {
  RequireUnstored();
  allow_zero_length_ = allow;
}

void Field::SetAttributes(std::int32_t attributes) {
  RequireUnstored();
  attributes_ = attributes;
}

mdb::ColumnDesign ColumnDesignOf(const Field& field, const char* source) {
  std::optional<mdb::ColumnType> type = ColumnTypeOfDao(field.Type());
  if (!type) {
    ThrowDao(platform::err::kInvalidFieldType, source,
             "Invalid field data type " + std::to_string(field.Type()) + " for field '" +
                 field.Name() + "'.");
  }
  mdb::ColumnDesign column;
  column.name = field.Name();
  column.type = *type;
  // Only Text and Binary carry a size into the design; other types leave the design's default.
  if (field.Type() == dao_type::kText || field.Type() == dao_type::kBinary) {
    column.size = static_cast<std::uint16_t>(field.Size());
  }
  column.required = field.Required();
  column.allow_zero_length = field.AllowZeroLength();
  // AutoIncrement makes an autonumber column only on a Long field; on any other type the bit has
  // no effect here.
  column.autonumber =
      field.Type() == dao_type::kLong && (field.Attributes() & dao_attribute::kAutoIncrement) != 0;
  return column;
}

Value Field::Property(std::string_view name) const {
  if (mdb::SameLetters(name, "Name")) return mdb::Text{name_};
  if (mdb::SameLetters(name, "Type")) return type_;
  if (mdb::SameLetters(name, "Size")) return size_;
  ThrowDao(platform::err::kPropertyNotFound, dao_source::kField,
           "Property not found: a field has no property '" + std::string(name) + "' here.");
}

std::int16_t Fields::Count() const {
  return static_cast<std::int16_t>(items_.size());
}

Field& Fields::Item(std::int16_t position) {
  // Positions are zero-based: with three fields, 3 or -1 throws, and the message reports the count
  // 3.
  if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) {
    ThrowDao(platform::err::kItemNotFound, dao_source::kFields,
             "Item not found in this collection: there is no field " + std::to_string(position) +
                 " (the collection has " + std::to_string(items_.size()) + ").");
  }
  return items_[position];
}

Field& Fields::Item(std::string_view name) {
  for (Field& field : items_) {
    if (mdb::SameLetters(field.name_, name)) return field;
  }
  ThrowDao(platform::err::kItemNotFound, dao_source::kFields,
           "Item not found in this collection: there is no field '" + std::string(name) + "'.");
}

void Fields::Append(Field field) {
  // The duplicate check ignores letter case and runs before anything is written. On a stored table
  // the new items_ entry comes from the file's column through Load, not from the Field passed in.
  for (const Field& f : items_) {
    if (mdb::SameLetters(f.name_, field.name_)) {
      ThrowDao(platform::err::kFieldDefinedTwice, dao_source::kFields,
               "The field '" + field.name_ + "' is defined more than once.");
    }
  }
  if (connection_) {
    connection_->file(dao_source::kFields)
        .AddColumn(table_, ColumnDesignOf(field, dao_source::kFields), dao_source::kFields);
    Load();
    return;
  }
  items_.push_back(std::move(field));
}

void Fields::Delete(std::string_view name) {
  // Item throws for an unknown name, so nothing is deleted then. Unstored, every entry whose name
  // matches in any letter case is erased.
  const Field& field = Item(name);
  if (connection_) {
    connection_->file(dao_source::kFields).DeleteColumn(table_, field.name_, dao_source::kFields);
    Load();
    return;
  }
  std::erase_if(items_, [&](const Field& f) { return mdb::SameLetters(f.name_, name); });
}

void Fields::Refresh() {
  if (connection_) Load();
}

// The DAO size of each column depends on whether the file is Jet 4. Every rebuilt Field gets the
// connection, so its RequireUnstored setters refuse changes.
void Fields::Load() {
  FileState& file = connection_->file(dao_source::kFields);
  std::shared_ptr<CachedTable> table = file.Table(table_, dao_source::kFields);
  const bool jet4 = file.db().format().version == mdb::JetVersion::kJet4;
  items_.clear();
  for (const mdb::ColumnDefinition& column : table->table.definition().columns) {
    Field field(column.name, DaoTypeOf(column.type), DaoSizeOf(column, jet4));
    field.connection_ = connection_;
    field.table_ = table_;
    items_.push_back(std::move(field));
  }
}

TableDef::TableDef(std::string name) : name_(std::move(name)) {}

Fields& TableDef::fields() {
  // The file is read once; afterwards Append, Delete and Refresh keep the cached collection
  // current.
  if (stored_ && !fields_loaded_) {
    fields_.Load();
    fields_loaded_ = true;
  }
  return fields_;
}

Indexes& TableDef::indexes() {
  return indexes_;
}

Index TableDef::CreateIndex(std::string_view name) const {
  return Index(std::string(name));
}

Field TableDef::CreateField(std::string_view name, std::int16_t type, std::int32_t size) const {
  if (!ColumnTypeOfDao(type)) {
    ThrowDao(platform::err::kInvalidFieldType, dao_source::kTableDef,
             "Invalid field data type " + std::to_string(type) + " for field '" +
                 std::string(name) + "'.");
  }
  // A size is kept only for Text or Binary and only when positive. CreateField("A", kText, 0) gets
  // the Text default, and a size given with a Long type is replaced by the Long default.
  bool sized = type == dao_type::kText || type == dao_type::kBinary;
  return Field(std::string(name), type, sized && size > 0 ? size : DefaultDaoSize(type));
}

}  // namespace jet
