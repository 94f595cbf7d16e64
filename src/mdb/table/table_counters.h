#pragma once
// Writing back the counters a row change moves: the row count, the last
// autonumber given and each index's entry count. They lie at fixed places
// of the first table-definition page, so only those bytes are rewritten
// (the whole definition is written again when they would lie beyond it).

#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

void WriteTableCounters(Pager& pager, TableDefinition& table);

}  // namespace mdb
