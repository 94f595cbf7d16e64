#pragma once
// Finds the rows of a bound SELECT in a table snapshot: from the lookup of
// its equality terms when it has any, else from every row; then the whole
// condition, then ORDER BY. The result is the one a full scan gives.

#include <vector>

#include "jet/sql_binder.h"
#include "jet/table_snapshot.h"

namespace jet {

std::vector<mdb::RowPointer> RunQuery(const sql::BoundQuery& query, TableSnapshot& snapshot);

// The same by walking every row, for checking the lookup.
std::vector<mdb::RowPointer> RunQueryByScan(const sql::BoundQuery& query,
                                            const TableSnapshot& snapshot);

}  // namespace jet
