#pragma once
// Carrying out a statement that changes a table's design (sql_ddl_parser.h)
// on an open file, as one change of the schema.

#include <string_view>

#include "jet/file_state.h"
#include "jet/sql_ddl_parser.h"

namespace jet::sql {

void ExecuteDdl(FileState& file, const DdlStatement& statement);

}  // namespace jet::sql
