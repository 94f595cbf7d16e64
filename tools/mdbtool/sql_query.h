#pragma once
// mdbtool sql: a statement run through the program's own database interface
// (the jet layer's SQL). A SELECT's rows are written as CSV with a header
// row, as `export` writes a table; a statement that changes the database
// runs as db.Execute and the number of rows it touched is written.

#include <ostream>
#include <string>

#include "platform/env.h"

namespace mdbtool {

// Runs `statement` on the database at `path` and writes its rows, or
// "N rows affected", to `out`. Statements that start with neither SELECT
// nor a word db.Execute takes are refused (5); the jet layer's failures
// (3078 unknown table, 3061 unknown field, syntax errors) pass through.
void RunSqlQuery(platform::Env& env, const std::string& path, const std::string& statement,
                 std::ostream& out);

}  // namespace mdbtool
