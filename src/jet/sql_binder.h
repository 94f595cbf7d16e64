#pragma once
// Ties the names of a parsed SELECT to the columns of its table: the select
// list becomes the recordset's fields, every column reference gets its
// position. Names Jet cannot resolve count as parameters (3061 "Too few
// parameters. Expected N."); comparing values of different kinds, text with
// a number for example, is refused with 3464. The conditions that the WHERE
// clause requires in every case (its AND-joined column = literal terms) are
// collected, so that rows can be found by lookup.

#include <cstddef>
#include <string>
#include <vector>

#include "jet/sql_ast.h"
#include "mdb/table/table_definition.h"

namespace jet::sql {

struct OutputField {
  std::string name;
  std::size_t column = 0;  // position in the table
};

struct EqualityTerm {
  std::size_t column = 0;
  Value value;  // never Null
};

struct BoundQuery {
  SelectStatement statement;
  std::vector<OutputField> fields;
  std::vector<EqualityTerm> equalities;
  bool never_matches = false;  // a required term compares with Null
};

BoundQuery Bind(SelectStatement statement, const std::vector<mdb::ColumnDefinition>& columns);

// Sets the query's equality terms and never_matches from its WHERE clause;
// Bind does this, and it is done again when literals of the clause change.
void CollectRequiredTerms(BoundQuery& query);

}  // namespace jet::sql
