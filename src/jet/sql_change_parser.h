#pragma once
// Reads the Jet SQL statements that change rows:
//
//   INSERT INTO table [(column {, column})] VALUES (literal {, literal}) [;]
//   UPDATE table SET column = literal {, column = literal} [WHERE condition] [;]
//   DELETE [*] FROM table [WHERE condition] [;]
//
//   literal := "text" | 'text' | [-|+]number | NULL | TRUE | FALSE
//
// A condition is the one SELECT reads; it is kept as written and read by
// the SELECT parser when the statement runs, so that both find rows alike.
// Failures carry Jet's numbers: 3134 in INSERT, 3144 in UPDATE, 3131 in
// the FROM of DELETE, 3142 for text after the closing semicolon.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jet/dao_types.h"

namespace jet::sql {

struct InsertStatement {
  std::string table;
  std::vector<std::string> columns;  // empty: every column in stored order
  std::vector<Value> values;
};

struct Assignment {
  std::string column;
  Value value;
};

struct UpdateStatement {
  std::string table;
  std::vector<Assignment> assignments;
  std::string where;  // the condition as written; empty without WHERE
};

struct DeleteStatement {
  std::string table;
  std::string where;  // as in UpdateStatement
};

using ChangeStatement = std::variant<InsertStatement, UpdateStatement, DeleteStatement>;

// True when the text starts with INSERT, UPDATE or DELETE.
bool IsChangeStatement(std::string_view sql);

ChangeStatement ParseChange(std::string_view sql);

}  // namespace jet::sql
