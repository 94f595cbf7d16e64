#pragma once
// The Jet SQL statements that change an existing table's design:
//
//   ALTER TABLE t ADD [COLUMN] c type[(size)] [NOT NULL]
//   ALTER TABLE t DROP [COLUMN] c
//   CREATE [UNIQUE] INDEX i ON t (c [ASC|DESC], ...)
//          [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
//   DROP INDEX i ON t
//
// Type names are those Jet SQL knows (TEXT, VARCHAR, LONG, COUNTER, ...).
// A statement that does not parse fails with the number of its kind (3293
// ALTER TABLE, 3291 CREATE INDEX, 3295 DROP INDEX, 3292 a field's type),
// one that is none of these with 3129.

#include <string>
#include <string_view>
#include <variant>

#include "mdb/table/table_design.h"

namespace jet::sql {

struct AddColumnStatement {
  std::string table;
  mdb::ColumnDesign column;
};

struct DropColumnStatement {
  std::string table;
  std::string column;
};

struct CreateIndexStatement {
  std::string table;
  mdb::IndexDesign index;
};

struct DropIndexStatement {
  std::string table;
  std::string index;
};

using DdlStatement =
    std::variant<AddColumnStatement, DropColumnStatement, CreateIndexStatement, DropIndexStatement>;

// True when the text starts with ALTER, CREATE or DROP.
bool IsDdlStatement(std::string_view sql);

DdlStatement ParseDdl(std::string_view sql);

}  // namespace jet::sql
