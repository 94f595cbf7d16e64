#pragma once
// The storage of a new table: usage-map rows for its data pages and free
// space, for each Memo/OLE column (owned pages and, where Jet keeps one, free
// space) and for each index, whose empty B-tree root is made and entered in
// its map. The definition's page must already be set; the definition itself
// is written afterwards.

#include "mdb/pager/pager.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// with_long_value_free_maps: Jet 4 keeps a free-space map per Memo/OLE
// column of every table; Jet 3 only for its system tables.
void LayOutTableStorage(Pager& pager, TableDefinition& table, UsageMapRows& maps,
                        bool with_long_value_free_maps);

}  // namespace mdb
