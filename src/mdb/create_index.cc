// Database::CreateIndex: a new index of an existing table, its B-tree built
// from the rows the table holds. A row that the index refuses (a duplicate
// key in a unique index, Null where the index requires a value) refuses the
// whole change.

#include <algorithm>
#include <utility>
#include <vector>

#include "mdb/base/errors.h"
#include "mdb/btree/index_maintenance.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/usage_map.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/table_change.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

void RefuseUnfitIndex(const TableDefinition& def, const std::string& table,
                      const IndexDesign& index) {
  CheckObjectName(index.name, "index");
  for (const LogicalIndex& logical : def.logical_indexes) {
    if (SameLetters(logical.name, index.name)) {
      ThrowFailure(platform::err::kIndexExists,
                   "The table '" + table + "' already has an index named '" + logical.name + "'.");
    }
    if (index.primary && logical.kind == IndexKind::kPrimaryKey) {
      ThrowFailure(platform::err::kPrimaryKeyExists,
                   "The table '" + table + "' already has a primary key ('" + logical.name + "').");
    }
  }
}

// The definition seen by the new index alone, so that only its tree is
// filled.
TableDefinition OnlyIndex(const TableDefinition& def, std::uint32_t physical) {
  TableDefinition only = def;
  only.physical_indexes = {def.physical_indexes[physical]};
  only.logical_indexes.clear();
  for (const LogicalIndex& logical : def.logical_indexes) {
    if (logical.physical != physical) continue;
    only.logical_indexes.push_back(logical);
    only.logical_indexes.back().physical = 0;
  }
  return only;
}

}  // namespace

void Database::CreateIndex(std::string_view table, const IndexDesign& index) {
  const TableToChange target = FindTableToChange(*this, table);
  RefuseUnfitIndex(target.definition, target.entry.name, index);
  TableDefinition after = target.definition;
  AddIndexDefinition(after, index, format());
  const auto physical = static_cast<std::uint32_t>(after.physical_indexes.size() - 1);
  std::vector<std::pair<RowPointer, Row>> rows;
  OpenTable(target.entry.name).Scan([&](RowPointer at, Row&& row) {
    rows.emplace_back(at, std::move(row));
  });

  WriteScope scope(*pager_);
  PhysicalIndex& added = after.physical_indexes[physical];
  UsageMapRows maps(*pager_);
  added.usage_map = maps.Add();
  added.root_page = CreateEmptyIndex(*pager_, after.page);
  AddToUsageMap(*pager_, added.usage_map, added.root_page);
  TableDefinition only = OnlyIndex(after, physical);
  for (const auto& [at, row] : rows) AddRowToIndexes(*pager_, header_, only, row, at);
  after.physical_indexes[physical] = only.physical_indexes.front();
  WriteTableDefinition(*pager_, after);
  scope.Commit();
  Refresh();
}

}  // namespace mdb
