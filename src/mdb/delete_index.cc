// Database::DeleteIndex: an index leaves its table. When no other index of
// the table shares its B-tree, the tree's pages and its usage map go back to
// the free pages. An index that a relationship needs stays until the
// relationship is deleted.

#include <algorithm>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/btree/index_maintenance.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table_change.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

bool InRelationship(const LogicalIndex& index) {
  return index.kind == IndexKind::kForeignKey || index.related_index >= 0;
}

// The logical indexes numbered without the gap the deleted one leaves,
// unless a relationship of the table refers to them by number.
void Renumber(TableDefinition& def, std::int32_t removed) {
  if (std::any_of(def.logical_indexes.begin(), def.logical_indexes.end(), InRelationship)) return;
  for (LogicalIndex& logical : def.logical_indexes) {
    if (logical.number > removed) --logical.number;
  }
}

// Takes the B-tree out of the definition when no logical index uses it.
void DropUnusedTree(Pager& pager, TableDefinition& def, std::uint32_t physical) {
  const bool shared =
      std::any_of(def.logical_indexes.begin(), def.logical_indexes.end(),
                  [&](const LogicalIndex& logical) { return logical.physical == physical; });
  if (shared || physical >= def.physical_indexes.size()) return;
  const PhysicalIndex& tree = def.physical_indexes[physical];
  ReleaseIndexPages(pager, tree.root_page, def.page);
  ReleaseUsageMapRow(pager, tree.usage_map, def.page);
  def.physical_indexes.erase(def.physical_indexes.begin() + physical);
  for (LogicalIndex& logical : def.logical_indexes) {
    if (logical.physical > physical) --logical.physical;
  }
}

}  // namespace

void Database::DeleteIndex(std::string_view table, std::string_view index) {
  const TableToChange target = FindTableToChange(*this, table);
  TableDefinition after = target.definition;
  auto found = std::find_if(after.logical_indexes.begin(), after.logical_indexes.end(),
                            [&](const LogicalIndex& l) { return SameLetters(l.name, index); });
  if (found == after.logical_indexes.end()) {
    ThrowFailure(platform::err::kItemNotFound, "The table '" + target.entry.name +
                                                   "' has no index '" + std::string(index) + "'.");
  }
  if (InRelationship(*found)) {
    ThrowFailure(platform::err::kInRelationship, "The index '" + found->name +
                                                     "' is part of a relationship; delete the "
                                                     "relationship first.");
  }
  const LogicalIndex removed = *found;
  after.logical_indexes.erase(found);

  WriteScope scope(*pager_);
  Renumber(after, removed.number);
  DropUnusedTree(*pager_, after, removed.physical);
  WriteTableDefinition(*pager_, after);
  scope.Commit();
  Refresh();
}

}  // namespace mdb
