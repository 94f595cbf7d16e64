/*
 * Binds a parsed SELECT to its table's column list in one pass. Run resolves each select item, the
 * WHERE tree and the ORDER BY columns to column positions, and gathers every unresolved name as a
 * distinct parameter; then it checks the value classes of the WHERE tree from the leaves up.
 * Resolution must finish before that check, because ClassOfNode indexes columns_ by the bound
 * positions. After the statement is moved into the result, CollectRequiredTerms walks its WHERE
 * for AND-joined column-to-literal comparisons. The Binder holds references to the caller's
 * statement and columns, so it lives only for one Bind call.
 */
#include "jet/sql_binder.h"

#include <algorithm>

#include "jet/errors.h"
#include "jet/value_compare.h"
#include "mdb/text/letter_case.h"

namespace jet::sql {
namespace {

class Binder {
 public:
  Binder(SelectStatement& statement, const std::vector<mdb::ColumnDefinition>& columns)
      : statement_(statement), columns_(columns) {}

  // Run is rvalue-qualified because it moves statement_ out, and the Binder is not used
  // afterwards. All names are resolved before any throw, so the count covers every distinct
  // unknown name: WHERE x = 1 AND y = x, with neither a column, gives Expected 2.
  BoundQuery Run() && {
    BoundQuery query;
    for (SelectItem& item : statement_.items) AddFields(item, query.fields);
    if (statement_.where) ResolveNames(*statement_.where);
    for (OrderItem& item : statement_.order) Resolve(item.column);
    // Throwing here, before ClassOfNode, matters: an unresolved reference keeps column 0, and the
    // class check would otherwise take its type from whatever column 0 is.
    if (!unknown_.empty()) {
      ThrowDao(platform::err::kTooFewParameters, dao_source::kDatabase,
               "Too few parameters. Expected " + std::to_string(unknown_.size()) + ".");
    }
    // The whole condition must be logical, so a WHERE that is a bare text literal or text column
    // is refused with the type mismatch.
    if (statement_.where && !IsLogical(ClassOfNode(*statement_.where))) ThrowMismatch();
    query.statement = std::move(statement_);
    // Runs after the move, so the terms are taken from query.statement, the statement the result
    // keeps.
    CollectRequiredTerms(query);
    return query;
  }

 private:
  [[noreturn]] static void ThrowMismatch() {
    ThrowDao(platform::err::kTypeMismatchInCriteria, dao_source::kDatabase,
             "Data type mismatch in criteria expression.");
  }

  // Comparisons and logical operators all yield kNumber, so logical means a number or Null; a bare
  // Null literal, as in WHERE NULL, is accepted.
  static bool IsLogical(ValueClass c) { return c == ValueClass::kNumber || c == ValueClass::kNull; }

  // An empty qualifier always fits. Otherwise it must match the alias when one is given, else the
  // table name, ignoring letter case: with FROM Orders AS o, o.Id fits and Orders.Id does not.
  bool QualifierFits(const std::string& qualifier) const {
    if (qualifier.empty()) return true;
    const std::string& own = statement_.alias.empty() ? statement_.table : statement_.alias;
    return mdb::SameLetters(qualifier, own);
  }

  // Sets the column's position; a name that is not a column of the table is
  // remembered as a parameter.
  bool Resolve(ColumnRef& ref) {
    // A qualifier naming another table skips the column search, so the name becomes a parameter
    // even when the table has a column of that name.
    if (QualifierFits(ref.qualifier)) {
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (mdb::SameLetters(columns_[i].name, ref.name)) {
          ref.column = i;
          return true;
        }
      }
    }
    // The parameter is recorded case-folded and with its qualifier, so Foo and FOO count once,
    // while o.Foo and Foo count as two.
    std::string spelled =
        mdb::FoldCase(ref.qualifier.empty() ? ref.name : ref.qualifier + "." + ref.name);
    if (std::find(unknown_.begin(), unknown_.end(), spelled) == unknown_.end()) {
      unknown_.push_back(spelled);
    }
    return false;
  }

  // A star item expands to every column under its own name and ignores any alias. An unresolved
  // single column adds no field but leaves its parameter for Run to report.
  void AddFields(SelectItem& item, std::vector<OutputField>& fields) {
    if (item.kind == SelectItem::Kind::kAllColumns) {
      if (!QualifierFits(item.column.qualifier)) {
        ThrowDao(platform::err::kUnknownFieldExpression, dao_source::kDatabase,
                 "'" + item.column.qualifier + ".*' names no table of the FROM clause.");
      }
      for (std::size_t i = 0; i < columns_.size(); ++i) fields.push_back({columns_[i].name, i});
      return;
    }
    if (!Resolve(item.column)) return;
    // Without an alias, the output name is the column's stored spelling, not the spelling used in
    // the statement.
    std::string name = item.alias.empty() ? columns_[item.column.column].name : item.alias;
    fields.push_back({std::move(name), item.column.column});
  }

  // Visits every node; only kColumn nodes hold names, and literals and operators just pass through
  // to their children.
  void ResolveNames(Expr& node) {
    if (node.kind == Expr::Kind::kColumn) Resolve(node.column);
    if (node.left) ResolveNames(*node.left);
    if (node.right) ResolveNames(*node.right);
  }

  // Returns the node's value class and throws the mismatch as soon as a comparison or logical
  // operand breaks the rules, so a nested error is reported before its parents are checked.
  ValueClass ClassOfNode(const Expr& node) const {
    switch (node.kind) {
      case Expr::Kind::kColumn:
        return ClassOfColumn(columns_[node.column.column].type);
      case Expr::Kind::kLiteral:
        return ClassOf(node.literal);
      case Expr::Kind::kCompare: {
        ValueClass left = ClassOfNode(*node.left);
        ValueClass right = ClassOfNode(*node.right);
        if (!Comparable(left, right)) ThrowMismatch();
        return ValueClass::kNumber;
      }
      case Expr::Kind::kIsNull:
        // IS NULL accepts an operand of any class but still walks it, so that mismatches inside it
        // are found.
        ClassOfNode(*node.left);
        return ValueClass::kNumber;
      case Expr::Kind::kAnd:
      case Expr::Kind::kOr: {
        ValueClass left = ClassOfNode(*node.left);
        ValueClass right = ClassOfNode(*node.right);
        if (!(IsLogical(left) && IsLogical(right))) ThrowMismatch();
        return ValueClass::kNumber;
      }
      case Expr::Kind::kNot:
        if (!IsLogical(ClassOfNode(*node.left))) ThrowMismatch();
        return ValueClass::kNumber;
    }
    // Reached only for a kind outside the enumerators handled above.
    return ValueClass::kNull;
  }

  SelectStatement& statement_;
  const std::vector<mdb::ColumnDefinition>& columns_;
  std::vector<std::string> unknown_;
};

// Descends only through AND, so terms under OR or NOT are never collected, and each collected term
// must hold for a row to match. Either side may be the column: 5 = Id is taken as Id = 5.
void CollectEqualities(const Expr& node, BoundQuery& query) {
  if (node.kind == Expr::Kind::kAnd) {
    CollectEqualities(*node.left, query);
    CollectEqualities(*node.right, query);
    return;
  }
  if (node.kind != Expr::Kind::kCompare) return;
  const Expr* column = node.left.get();
  const Expr* literal = node.right.get();
  if (column->kind != Expr::Kind::kColumn) std::swap(column, literal);
  if (column->kind != Expr::Kind::kColumn || literal->kind != Expr::Kind::kLiteral) return;
  // The operator is not checked first, so Id <> NULL sets never_matches just as Id = NULL does.
  if (mdb::IsNull(literal->literal)) {
    query.never_matches = true;  // nothing compares true with Null
    return;
  }
  // Other operators still have to hold but cannot serve a lookup, so only = terms are kept.
  if (node.op != CompareOp::kEqual) return;
  query.equalities.push_back({column->column.column, literal->literal});
}

}  // namespace

// The statement is taken by value; the Binder references this local copy until Run moves it into
// the result.
BoundQuery Bind(SelectStatement statement, const std::vector<mdb::ColumnDefinition>& columns) {
  return Binder(statement, columns).Run();
}

// Clearing first makes a repeated call replace the terms rather than append to them.
void CollectRequiredTerms(BoundQuery& query) {
  query.equalities.clear();
  query.never_matches = false;
  if (query.statement.where) CollectEqualities(*query.statement.where, query);
}

}  // namespace jet::sql
