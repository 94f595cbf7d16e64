/*
 * Gives a new table its usage-map rows and an empty B-tree root for each index. Rows are taken
 * from maps.Add in call order: the table's owned and free-space maps, then each Memo/OLE column's
 * maps by column number, then every index's map. Index roots are made only after all map rows
 * exist.
 */
#include "mdb/schema/table_storage.h"

#include <algorithm>

#include "mdb/btree/index_maintenance.h"
#include "mdb/pages/usage_map.h"

namespace mdb {

void LayOutTableStorage(Pager& pager, TableDefinition& table, UsageMapRows& maps,
                        bool with_long_value_free_maps) {
  table.owned_pages = maps.Add();
  table.free_space_pages = maps.Add();
  // The map rows of the Memo/OLE columns follow in column order, though the
  // definition lists them by name.
  std::vector<LongValueMaps*> by_column;
  for (LongValueMaps& m : table.long_value_maps) by_column.push_back(&m);
  std::sort(by_column.begin(), by_column.end(),
            [](const auto* a, const auto* b) { return a->column_number < b->column_number; });
  for (LongValueMaps* m : by_column) {
    m->owned_pages = maps.Add();
    // Without free-space maps the pointer stays an empty RowPointer, which FreeRow checks before
    // touching that map.
    m->free_space_pages = with_long_value_free_maps ? maps.Add() : RowPointer{};
  }
  for (PhysicalIndex& index : table.physical_indexes) index.usage_map = maps.Add();
  for (PhysicalIndex& index : table.physical_indexes) {
    index.root_page = CreateEmptyIndex(pager, table.page);
    AddToUsageMap(pager, index.usage_map, index.root_page);
  }
}

}  // namespace mdb
