#pragma once
// mdbtool sql: a SELECT statement run through the program's own database
// interface (the jet layer's SQL), its rows written as CSV with a header row,
// as `export` writes a table.

#include <ostream>
#include <string>

#include "platform/env.h"

namespace mdbtool {

// Runs `statement` on the database at `path` and writes its rows to `out`.
// A statement other than SELECT is refused (5), and the jet layer's failures
// (3078 unknown table, 3061 unknown field, syntax errors) pass through.
void RunSqlQuery(platform::Env& env, const std::string& path, const std::string& statement,
                 std::ostream& out);

}  // namespace mdbtool
