#pragma once
// A DAO TableDef with its Fields collection, and a Field of a definition.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/dao_types.h"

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

 private:
  friend class TableDef;
  friend class Fields;
  std::string name_;
  std::int16_t type_;
  std::int32_t size_;
  std::shared_ptr<Connection> connection_;  // set for fields of a stored table
  std::string table_;
};

class Fields {
 public:
  std::int16_t Count() const;
  Field& Item(std::int16_t position);  // 3265 out of range
  Field& Item(std::string_view name);  // letter case ignored; 3265 when none
  void Append(Field field);            // 3191 when the name is taken
  void Refresh();                      // reads a stored table's fields again
  std::vector<Field>::iterator begin() { return items_.begin(); }
  std::vector<Field>::iterator end() { return items_.end(); }

 private:
  friend class TableDef;
  friend class TableDefs;
  void Load();  // the fields of the stored table table_
  std::vector<Field> items_;
  std::shared_ptr<Connection> connection_;  // set for a stored table
  std::string table_;
};

class TableDef {
 public:
  explicit TableDef(std::string name);

  const std::string& Name() const { return name_; }
  Fields& fields();  // tdf.Fields (read from the file on first use for a stored table)
  // CreateField(name, type, size); size 0 takes the type's default (Text
  // 50); 3259 for a type code DAO does not have.
  Field CreateField(std::string_view name, std::int16_t type, std::int32_t size = 0) const;

 private:
  friend class TableDefs;
  std::string name_;
  Fields fields_;
  bool stored_ = false;
  bool fields_loaded_ = false;
};

}  // namespace jet
