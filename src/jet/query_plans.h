#pragma once
// Bound SELECT statements kept for reuse. Statements that differ only in the
// values of their text and number literals parse and bind alike (the parser
// and the binder look at a literal's kind, never at its value), so the plan
// of the first one serves the next ones with their literals put in. A plan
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

  std::unordered_map<std::string, Entry> entries_;  // by shape
  // Working storage of Plan, kept so that planning allocates little.
  std::vector<sql::Token> tokens_;
  std::string shape_;
};

}  // namespace jet
