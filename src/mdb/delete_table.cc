// Database::DeleteTable: a local table's catalog and access-control rows
// leave the system tables, and every page it holds goes back to the free
// pages of the database.

#include <algorithm>
#include <set>

#include "mdb/base/errors.h"
#include "mdb/btree/index_maintenance.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/usage_map.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/table/table_layout.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

// A zero page number marks an unset map pointer; page 0 holds the header, so no map row can live
// there.
bool IsSet(RowPointer p) {
  return p.page != 0;
}

// Every usage-map row of the table.
std::vector<RowPointer> MapRowsOf(const TableDefinition& table) {
  // The table-wide maps come first, then an owned and free-space pair for each long-value column,
  // then one map per B-tree.
  std::vector<RowPointer> rows{table.owned_pages, table.free_space_pages};
  for (const LongValueMaps& m : table.long_value_maps) {
    rows.push_back(m.owned_pages);
    rows.push_back(m.free_space_pages);
  }
  for (const PhysicalIndex& index : table.physical_indexes) rows.push_back(index.usage_map);
  // Unset pointers are dropped, and the list is sorted and deduplicated because several entries
  // may name the same row. The sorted order is what CollectTablePages relies on for binary_search.
  std::erase_if(rows, [](RowPointer p) { return !IsSet(p); });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// The pages of the table, read before any is given back: definition
// chain, data and long-value pages, index pages, bitmap pages of reference
// maps, and the map-row pages that hold no other table's rows. Rows of
// shared map pages are deleted instead.
std::set<std::uint32_t> CollectTablePages(Pager& pager, const TableDefinition& table,
                                          std::vector<RowPointer>& shared_rows) {
  std::set<std::uint32_t> pages(table.pages.begin(), table.pages.end());
  pages.insert(table.page);
  const std::vector<RowPointer> map_rows = MapRowsOf(table);
  for (RowPointer map : map_rows) {
    // The pages each map lists, and a reference map's bitmap pages, are gathered while the maps
    // are still readable, before anything is released.
    for (std::uint32_t p : ReadUsageMap(pager, map, table.page).pages) pages.insert(p);
    for (std::uint32_t p : UsageMapBitmapPages(pager, map, table.page)) pages.insert(p);
  }
  std::set<std::uint32_t> hosts;
  for (RowPointer map : map_rows) hosts.insert(map.page);
  // A host page is freed whole only when every live row on it is one of this table's map rows. For
  // example, a host with live rows 0 and 1, where only row 0 is ours, keeps the page and has just
  // row 0 deleted.
  for (std::uint32_t host : hosts) {
    bool only_ours = true;
    for (std::uint16_t row : LiveRowsOf(pager, host, table.page)) {
      only_ours =
          only_ours && std::binary_search(map_rows.begin(), map_rows.end(), RowPointer{host, row});
    }
    if (only_ours) {
      pages.insert(host);
    } else {
      for (RowPointer map : map_rows) {
        if (map.page == host) shared_rows.push_back(map);
      }
    }
  }
  return pages;
}

// 3303 when a relationship names the table (Jet deletes the
// relationships first, and only on request).
void RefuseIfRelated(Database& db, const std::string& name) {
  const auto& catalog = db.catalog();
  // Without a MSysRelationships table there is nothing to check.
  const bool has_relationships =
      std::any_of(catalog.begin(), catalog.end(),
                  [](const CatalogEntry& e) { return e.name == "MSysRelationships"; });
  if (!has_relationships) return;
  Table relationships = db.OpenTable("MSysRelationships");
  const TableDefinition& def = relationships.definition();
  const std::optional<std::size_t> object = def.FindColumn("szObject");
  const std::optional<std::size_t> referenced = def.FindColumn("szReferencedObject");
  std::string relationship;
  // Both name columns are checked, and a column the table lacks is skipped.
  relationships.Scan([&](RowPointer, Row&& row) {
    for (std::optional<std::size_t> at : {object, referenced}) {
      const Text* text = at ? std::get_if<Text>(&row[*at]) : nullptr;
      if (text && SameLetters(text->utf8, name)) relationship = text->utf8;
    }
  });
  if (!relationship.empty()) {
    ThrowFailure(platform::err::kInRelationship, "The table '" + name +
                                                     "' is part of a relationship; delete the "
                                                     "relationship first.");
  }
}

void DeleteRows(Table& table, const std::vector<RowPointer>& rows) {
  for (RowPointer at : rows) table.Delete(at);
}

}  // namespace

void Database::DeleteTable(std::string_view name) {
  Refresh();
  const CatalogEntry* entry = nullptr;
  // Only table entries are considered; when several match regardless of letter case, the last one
  // wins.
  for (const CatalogEntry& e : catalog_) {
    if (e.kind == ObjectKind::kTable && SameLetters(e.name, name)) entry = &e;
  }
  if (!entry) {
    ThrowFailure(platform::err::kObjectNotFound,
                 "The database '" + file_name() + "' has no table '" + std::string(name) + "'.");
  }
  if (entry->system) {
    ThrowFailure(platform::err::kReadOnly,
                 "The system table '" + entry->name + "' cannot be deleted.");
  }
  RefuseIfRelated(*this, entry->name);
  // OpenTable below calls Refresh, which can replace catalog_ and leave entry dangling, so the id
  // and page are copied first.
  const std::int32_t id = entry->id;
  const std::uint32_t page = entry->table_page;

  // Everything up to Commit is one operation: the catalog rows, ACE rows, index trees, map rows
  // and pages go together.
  WriteScope scope(*pager_);
  Table objects = OpenTable("MSysObjects");
  DeleteRows(objects, RowsWithId(objects, "Id", id));
  Table aces = OpenTable("MSysACEs");
  DeleteRows(aces, RowsWithId(aces, "ObjectId", id));

  // The definition is read from the page copied above rather than through entry.
  const TableDefinition table = ReadTableDefinition(*pager_, text_, page);
  std::vector<RowPointer> shared_rows;
  const std::set<std::uint32_t> pages = CollectTablePages(*pager_, table, shared_rows);
  for (const PhysicalIndex& index : table.physical_indexes) {
    // Each B-tree's pages are released by walking from its root.
    ReleaseIndexPages(*pager_, index.root_page, page);
  }
  // Shared map rows are deleted before the pages are released, so that no freed page is written
  // afterwards.
  for (RowPointer row : shared_rows) DeleteUsageMapRow(*pager_, row);
  for (std::uint32_t p : pages) ReleasePage(*pager_, p);
  scope.Commit();
  // The catalog is read again so it no longer lists the deleted table.
  Refresh();
}

}  // namespace mdb
