#pragma once
// Bound SELECT statements kept for reuse. Statements that differ only in the
// values of their text and number literals parse and bind alike (the parser
// and the binder look at a literal's kind, never at its value), so the plan
// of the first one serves the next ones with their literals put in; finding
// it takes one pass over the text, without tokenizing. A plan
// is reused only for the same table object of the file state with the same
// columns; anything else is parsed and bound afresh.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jet/field_list.h"
#include "jet/sql_binder.h"
#include "jet/sql_lexer.h"

namespace jet {

struct CachedTable;

class QueryPlans {
 public:
  using TableOf = std::function<std::shared_ptr<CachedTable>(std::string_view name)>;

  struct Planned {
    std::shared_ptr<CachedTable> table;
    const sql::BoundQuery* query = nullptr;   // valid until the next Plan
    std::shared_ptr<const FieldList> fields;  // the query's fields
  };

  // The statement parsed and bound against the table it names (found with
  // `table_of`); failures are those of parsing, finding and binding.
  Planned Plan(std::string_view sql, const TableOf& table_of);

 private:
  struct Entry {
    std::weak_ptr<CachedTable> table;
    std::vector<std::pair<std::string, mdb::ColumnType>> columns;  // as bound
    sql::BoundQuery query;
    std::shared_ptr<const FieldList> fields;
    std::vector<sql::Expr*> slots;  // the literal nodes of literal tokens, in text order
    bool reusable = false;
  };

  // The shape and literals of the statement into shape_ and literals_;
  // false when it has none (see ShapeWithoutLiterals).
  bool Shape(std::string_view sql);
  void FillSlots(std::string_view sql, Entry& entry);

  std::unordered_map<std::string, Entry> entries_;  // by shape (see ShapeWithoutLiterals)
  Entry unshaped_;                                  // the plan of a statement that has no shape
  // Working storage of Plan, kept so that planning allocates little.
  std::string shape_;
  std::vector<sql::LiteralSpan> literals_;
  std::string last_sql_;  // the statement shape_ and literals_ are of
  bool shaped_ = false;
  std::string number_text_;
};

}  // namespace jet
