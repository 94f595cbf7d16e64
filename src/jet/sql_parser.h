#pragma once
// Reads the Jet SQL this interface answers:
//
//   SELECT select-list FROM table [[AS] alias] [WHERE condition]
//          [ORDER BY column [ASC|DESC] {, column [ASC|DESC]}] [;]
//
//   select-list := * | item {, item}     item := T.* | column [AS name]
//   column      := name | table.name     (a name may be bracketed: [x y])
//   condition   := term {OR term};  term := factor {AND factor}
//   factor      := NOT factor | operand [op operand | IS [NOT] NULL]
//   operand     := ( condition ) | column | "text" | 'text' | [-]number
//                  | NULL | TRUE | FALSE
//   op          := = | <> | < | > | <= | >=
//
// Keywords and names are read without regard to case. Failures carry the
// numbers Jet gives: 3141 in the select list, 3131 in FROM, 3075 in WHERE,
// 3138 in ORDER BY, 3142 for text after the closing semicolon.

#include <string>
#include <string_view>

#include "jet/sql_ast.h"

namespace jet::sql {

// True when the text is a SELECT statement rather than a table name.
bool IsSelectStatement(std::string_view source);

SelectStatement ParseSelect(std::string_view sql);

// The value of a number literal, negated after a minus sign: a whole number
// that fits a Long is a Long, every other number a Double.
Value NumberLiteral(const std::string& text, bool negative);

}  // namespace jet::sql
