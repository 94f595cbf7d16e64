/*
 * Evaluates a parsed condition against one row in Jet's three-valued logic and sorts result rows
 * by their ORDER BY keys. Truth recurses over the Expr tree. Column and literal leaves are read in
 * place through Operand, while an operand that is itself a condition is evaluated into a
 * caller-owned scratch Value. A Null from CompareValues carries up as Null rather than false, and
 * Passes keeps a row only when the result is exactly true. SortMatches orders the matches with
 * SortCompare, key by key.
 */
#include "jet/sql_eval.h"

#include <algorithm>

#include "jet/value_compare.h"

namespace jet::sql {
namespace {

// A logical value as a Value: True, False or Null.
Value FromTruth(std::optional<bool> truth) {
  if (!truth) return mdb::Null{};
  return *truth;
}

std::optional<bool> ToTruth(const Value& value) {
  if (mdb::IsNull(value)) return std::nullopt;
  // Any non-Null value is true when its numeric value is nonzero, so 0 gives false and -1 gives
  // true.
  return NumericValue(value) != 0;
}

// The result refers into the row, into the node, or into `scratch`, so the caller must keep
// `scratch` alive while it uses the result. A nested condition such as (a = 1) = TRUE is therefore
// compared as a logical Value.
const Value& Operand(const Expr& node, const mdb::Row& row, Value& scratch) {
  if (node.kind == Expr::Kind::kColumn) return row[node.column.column];
  if (node.kind == Expr::Kind::kLiteral) return node.literal;
  scratch = FromTruth(Truth(node, row));
  return scratch;
}

// `order` carries only a sign: -1 with kLessOrEqual holds, and -1 with kGreater does not.
bool Holds(CompareOp op, int order) {
  switch (op) {
    case CompareOp::kEqual:
      return order == 0;
    case CompareOp::kNotEqual:
      return order != 0;
    case CompareOp::kLess:
      return order < 0;
    case CompareOp::kGreater:
      return order > 0;
    case CompareOp::kLessOrEqual:
      return order <= 0;
    case CompareOp::kGreaterOrEqual:
      return order >= 0;
  }
  return false;
}

}  // namespace

std::optional<bool> Truth(const Expr& node, const mdb::Row& row) {
  switch (node.kind) {
    case Expr::Kind::kColumn:
    case Expr::Kind::kLiteral: {
      Value scratch;
      return ToTruth(Operand(node, row, scratch));
    }
    case Expr::Kind::kCompare: {
      Value left_scratch;
      Value right_scratch;
      std::optional<int> order = CompareValues(Operand(*node.left, row, left_scratch),
                                               Operand(*node.right, row, right_scratch));
      // A nullopt order, as when one side is Null, makes the comparison Null, not false.
      if (!order) return std::nullopt;
      return Holds(node.op, *order);
    }
    case Expr::Kind::kIsNull: {
      Value scratch;
      bool is_null = mdb::IsNull(Operand(*node.left, row, scratch));
      // IS NULL never yields Null: a Null value under IS NOT NULL gives true != true, which is
      // false.
      return is_null != node.negated;
    }
    case Expr::Kind::kAnd: {
      std::optional<bool> left = Truth(*node.left, row);
      // A false left decides without evaluating the right; False AND Null is False, while True AND
      // Null is Null.
      if (left == false) return false;
      std::optional<bool> right = Truth(*node.right, row);
      if (right == false) return false;
      if (!left || !right) return std::nullopt;
      return true;
    }
    case Expr::Kind::kOr: {
      std::optional<bool> left = Truth(*node.left, row);
      // True OR Null is True; False OR Null is Null.
      if (left == true) return true;
      std::optional<bool> right = Truth(*node.right, row);
      if (right == true) return true;
      if (!left || !right) return std::nullopt;
      return false;
    }
    case Expr::Kind::kNot: {
      std::optional<bool> inner = Truth(*node.left, row);
      if (!inner) return std::nullopt;
      return !*inner;
    }
  }
  return std::nullopt;
}

bool Passes(const Expr* condition, const mdb::Row& row) {
  // A Null result fails the row just as false does.
  return condition == nullptr || Truth(*condition, row) == true;
}

void SortMatches(const std::vector<OrderItem>& order, std::vector<Match>& matches) {
  if (order.empty()) return;
  // A stable sort leaves rows whose keys all tie in their input order, since the comparator
  // returns false for them. For a DESC key, c > 0 puts the greater value first.
  std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
    for (const OrderItem& item : order) {
      int c = SortCompare((*a.row)[item.column.column], (*b.row)[item.column.column]);
      if (c != 0) return item.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

}  // namespace jet::sql
