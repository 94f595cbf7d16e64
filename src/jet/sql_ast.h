#pragma once
// A SELECT statement as the parser reads it: the select list, the one table
// of FROM, the WHERE condition and the ORDER BY columns. The binder fills in
// the column positions.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "jet/dao_types.h"

namespace jet::sql {

// A column named in the statement: `name` or `qualifier.name`.
struct ColumnRef {
  std::string qualifier;  // empty when not qualified
  std::string name;
  std::size_t column = 0;  // position in the table (bound)
};

struct SelectItem {
  enum class Kind { kAllColumns, kColumn };  // * or T.*, or one column
  Kind kind = Kind::kColumn;
  ColumnRef column;   // kColumn; for kAllColumns the qualifier only
  std::string alias;  // AS name, empty when none
};

enum class CompareOp { kEqual, kNotEqual, kLess, kGreater, kLessOrEqual, kGreaterOrEqual };

struct Expr {
  enum class Kind { kColumn, kLiteral, kCompare, kIsNull, kAnd, kOr, kNot };
  Kind kind = Kind::kLiteral;
  ColumnRef column;                  // kColumn
  Value literal;                     // kLiteral
  CompareOp op = CompareOp::kEqual;  // kCompare
  bool negated = false;              // kIsNull: IS NOT NULL
  std::unique_ptr<Expr> left;        // kCompare, kIsNull, kAnd, kOr, kNot
  std::unique_ptr<Expr> right;       // kCompare, kAnd, kOr
};

struct OrderItem {
  ColumnRef column;
  bool descending = false;
};

struct SelectStatement {
  std::vector<SelectItem> items;
  std::string table;
  std::string alias;  // FROM table [AS] alias
  std::unique_ptr<Expr> where;
  std::string where_text;  // the condition as written, for messages
  std::vector<OrderItem> order;
};

}  // namespace jet::sql
