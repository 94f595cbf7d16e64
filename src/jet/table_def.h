#pragma once
// A DAO TableDef with its Fields collection, and a Field of a definition.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/dao_types.h"
#include "mdb/table/table_design.h"

namespace jet {

class Connection;

// A field of a table definition: Name (writing it renames the column of a
// stored table), Type, Size and the properties "Name", "Type" and "Size".
class Field {
 public:
  Field(std::string name, std::int16_t type, std::int32_t size);

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);  // 3191 when the table has it already
  std::int16_t Type() const { return type_; }
  std::int32_t Size() const { return size_; }
  // Properties("Name" | "Type" | "Size"); 3270 for another name.
  Value Property(std::string_view name) const;
  // Set before the field is appended (3219 on a field of a stored table).
  bool Required() const { return required_; }
  void SetRequired(bool required);
  bool AllowZeroLength() const { return allow_zero_length_; }
  void SetAllowZeroLength(bool allow);
  // dao_attribute: kAutoIncrement on a Long field, kDescending on a field of
  // an index.
  std::int32_t Attributes() const { return attributes_; }
  void SetAttributes(std::int32_t attributes);

 private:
  friend class TableDef;
  friend class Fields;
  friend class Indexes;
  void RequireUnstored() const;
  std::string name_;
  std::int16_t type_;
  std::int32_t size_;
  bool required_ = false;
  bool allow_zero_length_ = false;
  std::int32_t attributes_ = 0;
  std::shared_ptr<Connection> connection_;  // set for fields of a stored table
  std::string table_;
};

class Fields {
 public:
  std::int16_t Count() const;
  Field& Item(std::int16_t position);  // 3265 out of range
  Field& Item(std::string_view name);  // letter case ignored; 3265 when none
  // 3191 when the name is taken; on a stored table the column is added to
  // it (3314 for a required field while the table holds rows).
  void Append(Field field);
  // Removes a field; on a stored table the column leaves it (3280 while an
  // index uses it). 3265 when there is none.
  void Delete(std::string_view name);
  void Refresh();  // reads a stored table's fields again
  std::vector<Field>::iterator begin() { return items_.begin(); }
  std::vector<Field>::iterator end() { return items_.end(); }

 private:
  friend class TableDef;
  friend class TableDefs;
  friend class Indexes;
  void Load();  // the fields of the stored table table_
  std::vector<Field> items_;
  std::shared_ptr<Connection> connection_;  // set for a stored table
  std::string table_;
};

// The column description a field gives a new table or column.
mdb::ColumnDesign ColumnDesignOf(const Field& field, const char* source);

// An index of a table definition: its key fields (Attributes kDescending for
// a descending one) and Primary, Unique, Required, IgnoreNulls, to be set
// before it is appended.
class Index {
 public:
  explicit Index(std::string name);

  const std::string& Name() const { return name_; }
  Fields& fields() { return fields_; }  // idx.Fields
  // idx.CreateField(name): a key field for idx.Fields.Append.
  Field CreateField(std::string_view name) const;
  bool Primary() const { return primary_; }
  bool Unique() const { return unique_; }
  bool Required() const { return required_; }
  bool IgnoreNulls() const { return ignore_nulls_; }
  void SetPrimary(bool on) { primary_ = on; }
  void SetUnique(bool on) { unique_ = on; }
  void SetRequired(bool on) { required_ = on; }
  void SetIgnoreNulls(bool on) { ignore_nulls_ = on; }

 private:
  friend class Indexes;
  std::string name_;
  Fields fields_;
  bool primary_ = false;
  bool unique_ = false;
  bool required_ = false;
  bool ignore_nulls_ = false;
  bool stored_ = false;
};

// The index description an Index gives.
mdb::IndexDesign IndexDesignOf(Index& index);

// The Indexes collection of a table definition.
class Indexes {
 public:
  std::int16_t Count();
  Index& Item(std::int16_t position);  // 3265 out of range
  Index& Item(std::string_view name);  // letter case ignored; 3265 when none
  // On a stored table the index is built from its rows (3022 for duplicate
  // keys of a unique index, 3058 for Null in a primary key, 3284 when the
  // name is taken); on a new one it is made with the table.
  void Append(Index index);
  void Delete(std::string_view name);  // 3265 when none; 3303 in a relationship
  void Refresh();
  std::vector<Index>::iterator begin();
  std::vector<Index>::iterator end();

 private:
  friend class TableDef;
  friend class TableDefs;
  void Load();  // the indexes of the stored table table_
  void EnsureLoaded();
  std::vector<Index> items_;
  std::shared_ptr<Connection> connection_;  // set for a stored table
  std::string table_;
  bool loaded_ = false;
};

class TableDef {
 public:
  explicit TableDef(std::string name);

  const std::string& Name() const { return name_; }
  Fields& fields();  // tdf.Fields (read from the file on first use for a stored table)
  // CreateField(name, type, size); size 0 takes the type's default (Text
  // 50); 3259 for a type code DAO does not have.
  Field CreateField(std::string_view name, std::int16_t type, std::int32_t size = 0) const;
  Indexes& indexes();  // tdf.Indexes
  // tdf.CreateIndex(name): an index for tdf.Indexes.Append.
  Index CreateIndex(std::string_view name) const;

 private:
  friend class TableDefs;
  std::string name_;
  Fields fields_;
  Indexes indexes_;
  bool stored_ = false;
  bool fields_loaded_ = false;
};

}  // namespace jet
