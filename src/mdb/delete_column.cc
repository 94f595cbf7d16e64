// Database::DeleteColumn: a column leaves its table. Every row is laid out
// again without the field, the long values it kept and its usage maps go
// back to the free pages, and its stored properties are removed. A column
// that an index uses stays until the index is deleted, as Jet requires.

#include <optional>
#include <vector>

#include "mdb/base/errors.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/usage_map.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/schema/property_map.h"
#include "mdb/table/row_relayout.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/table_change.h"

namespace mdb {
namespace {

// 3280 when an index of the table has the column among its keys.
void RefuseIfIndexed(const TableDefinition& def, const std::string& table, std::size_t column) {
  for (const LogicalIndex& logical : def.logical_indexes) {
    if (logical.physical >= def.physical_indexes.size()) continue;
    for (const IndexColumn& key : def.physical_indexes[logical.physical].columns) {
      if (key.column != column) continue;
      ThrowFailure(platform::err::kFieldInIndex,
                   "The field '" + def.columns[column].name + "' is part of the index '" +
                       logical.name + "' of the table '" + table + "'; delete the index first.");
    }
  }
}

// The maps of a column that is gone, with whatever pages they still list.
void ReleaseLongValueMaps(Pager& pager, const LongValueMaps& maps, std::uint32_t table_page) {
  for (RowPointer map : {maps.owned_pages, maps.free_space_pages}) {
    if (map.page == 0) continue;
    if (map == maps.owned_pages) {
      for (std::uint32_t page : ReadUsageMap(pager, map, table_page).pages)
        ReleasePage(pager, page);
    }
    ReleaseUsageMapRow(pager, map, table_page);
  }
}

}  // namespace

void Database::DeleteColumn(std::string_view table, std::string_view column) {
  const TableToChange target = FindTableToChange(*this, table);
  const TableDefinition& before = target.definition;
  const std::optional<std::size_t> dropped = before.FindColumn(column);
  if (!dropped) {
    ThrowFailure(platform::err::kItemNotFound, "The table '" + target.entry.name +
                                                   "' has no field '" + std::string(column) + "'.");
  }
  RefuseIfIndexed(before, target.entry.name, *dropped);
  if (before.columns.size() == 1) {
    ThrowFailure(platform::err::kInvalidOperation,
                 "The field '" + before.columns[*dropped].name + "' is the last of the table '" +
                     target.entry.name + "'; a table keeps at least one field.");
  }
  const std::string name = before.columns[*dropped].name;
  TableDefinition after = before;
  after.columns.erase(after.columns.begin() + static_cast<std::ptrdiff_t>(*dropped));
  NumberColumns(after);
  std::vector<std::optional<std::size_t>> sources;
  for (std::size_t c = 0; c < before.columns.size(); ++c) {
    if (c != *dropped) sources.emplace_back(c);
  }
  const std::vector<LongValueMaps> gone = CarryColumnReferences(before, after, sources);

  WriteScope scope(*pager_);
  RelayOutRows(*pager_, {before, after, sources, {}});
  for (const LongValueMaps& maps : gone) ReleaseLongValueMaps(*pager_, maps, before.page);
  WriteTableDefinition(*pager_, after);
  Table objects = OpenTable("MSysObjects");
  ChangeStoredProperties(objects, target.entry.id, [&](std::span<const std::byte> blob) {
    return RemovePropertyBlock(blob, format(), name);
  });
  scope.Commit();
  Refresh();
}

}  // namespace mdb
