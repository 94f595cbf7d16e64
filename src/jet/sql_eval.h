#pragma once
// Evaluating a bound SELECT on rows: the WHERE condition in Jet's logic of
// three values (a comparison with Null is neither true nor false, and only
// true keeps a row), and the ORDER BY order.

#include <cstdint>
#include <optional>
#include <vector>

#include "jet/sql_ast.h"
#include "mdb/base/row_pointer.h"
#include "mdb/base/value.h"

namespace jet::sql {

// True, false, or nullopt for Null.
std::optional<bool> Truth(const Expr& condition, const mdb::Row& row);

// True when the row passes the condition (no condition: every row).
bool Passes(const Expr* condition, const mdb::Row& row);

// A row of a result: its address and its values.
struct Match {
  mdb::RowPointer at;
  const mdb::Row* row = nullptr;
};

// Orders the matches by the ORDER BY items; rows with equal keys keep their
// order.
void SortMatches(const std::vector<OrderItem>& order, std::vector<Match>& matches);

}  // namespace jet::sql
