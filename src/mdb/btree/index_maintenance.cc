/*
 * Adds and removes one row's entries across all physical indexes of a table. AddRowToIndexes plans
 * every index's change through PlanAdditions first: that step computes the key, probes the tree
 * and throws on Null or duplicate refusals. Only then does it insert, so a refusal leaves no tree
 * changed. Keys come from index_key, using the text order given by the database header. Each tree
 * is reached through an IndexTree built for the call from the index's root, its table page and its
 * usage map. CreateEmptyIndex and ReleaseIndexPages allocate and free whole trees.
 */
#include "mdb/btree/index_maintenance.h"

#include <algorithm>
#include <set>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/btree/index_tree.h"
#include "mdb/keys/index_key.h"
#include "mdb/pages/header.h"
#include "mdb/pages/index_page_writer.h"
#include "mdb/pages/page_allocator.h"

namespace mdb {

namespace {

namespace ik = index_key;

// OLE objects are never part of an index.
const ColumnDefinition& IndexableColumn(const ColumnDefinition& column) {
  if (column.type == ColumnType::kOle)
    ThrowFailure(platform::err::kInvalidArgument,
                 "Column '" + column.name + "' is of a type that cannot be indexed.");
  return column;
}

const Value& ColumnValue(const TableDefinition& table, const Row& row, const IndexColumn& column) {
  // Both the row and the definition must have the column; a row that is too short is reported as a
  // subscript failure, not as damage.
  if (column.column >= row.size() || column.column >= table.columns.size())
    ThrowFailure(platform::err::kSubscriptOutOfRange, "An index names column " +
                                                          std::to_string(column.column_number) +
                                                          ", which the row does not have.");
  return row[column.column];
}

std::size_t NullColumns(const TableDefinition& table, const PhysicalIndex& index, const Row& row) {
  // Counts the Null key columns. The count is compared with the number of key columns to tell a
  // partly Null key from an entirely Null one.
  return static_cast<std::size_t>(
      std::count_if(index.columns.begin(), index.columns.end(),
                    [&](const IndexColumn& c) { return IsNull(ColumnValue(table, row, c)); }));
}

// The names users know the physical index by (its logical indexes).
std::string IndexName(const TableDefinition& table, std::size_t physical) {
  std::string name;
  for (const LogicalIndex& logical : table.logical_indexes) {
    if (logical.physical != physical) continue;
    if (!name.empty()) name += "', '";
    name += logical.name;
  }
  // With no logical index on it, the physical index is named by its position, for example "#2".
  return name.empty() ? "#" + std::to_string(physical) : name;
}

bool BacksPrimaryKey(const TableDefinition& table, std::size_t physical) {
  return std::any_of(table.logical_indexes.begin(), table.logical_indexes.end(),
                     [&](const LogicalIndex& l) {
                       return l.physical == physical && l.kind == IndexKind::kPrimaryKey;
                     });
}

IndexTree TreeOf(Pager& pager, const TableDefinition& table, const PhysicalIndex& index) {
  return IndexTree(pager, IndexTreeLocation{index.root_page, table.page, index.usage_map});
}

// What one index does with one row.
struct IndexChange {
  std::size_t physical = 0;
  IndexEntry entry;
  bool new_key = false;
};

// The row's entries for the indexes that record it, with every refusal
// checked before any index changes.
std::vector<IndexChange> PlanAdditions(Pager& pager, const DatabaseHeader& header,
                                       const TableDefinition& table, const Row& row,
                                       RowPointer at) {
  std::vector<IndexChange> changes;
  for (std::size_t i = 0; i < table.physical_indexes.size(); ++i) {
    const PhysicalIndex& index = table.physical_indexes[i];
    const std::size_t nulls = NullColumns(table, index, row);
    const bool all_null = nulls == index.columns.size();
    // An ignore-nulls index gets no entry for a row whose key columns are all Null; a key that is
    // only partly Null is still indexed.
    if (index.ignore_nulls() && all_null) continue;
    // A required index, or one that backs a primary key, refuses even a single Null key column.
    if (nulls > 0 && (index.required() || BacksPrimaryKey(table, i)))
      ThrowFailure(platform::err::kNullInIndex,
                   "The index '" + IndexName(table, i) + "' cannot hold a Null value.");
    // The entry's child is 0. new_key records whether the key is absent from the tree now, before
    // any of this row's insertions.
    IndexChange change{i, IndexEntry{IndexKeyOfRow(header, table, index, row), at, 0}, false};
    change.new_key = !TreeOf(pager, table, index).ContainsKey(change.entry.key);
    // Several rows whose key columns are all Null may share a unique index.
    if (index.unique() && !change.new_key && !all_null)
      ThrowFailure(platform::err::kDuplicateKey,
                   "The change would create duplicate values in the index, "
                   "primary key or relationship '" +
                       IndexName(table, i) + "'.");
    changes.push_back(std::move(change));
  }
  return changes;
}

void CollectTreePages(Pager& pager, std::uint32_t page, std::uint32_t referrer,
                      std::uint32_t table_page, std::set<std::uint32_t>& pages) {
  // The size check ends the recursion once more pages have been collected than the file holds.
  if (page == 0 || pages.size() > pager.page_count()) return;
  if (!pages.insert(page).second)
    ThrowCorrupt(Where{pager.file_name(), referrer},
                 "the index leads back to page " + std::to_string(page));
  const PageRef buffer = pager.Read(page, referrer);
  const IndexNode node = ParseIndexNode(pager.View(buffer, page), pager.format());
  if (node.table_page != table_page)
    ThrowCorrupt(Where{pager.file_name(), page}, "the index page belongs to another table");
  // A leaf is collected, but its entries point at rows, not pages, so it has no children to
  // follow.
  if (node.leaf) return;
  for (const IndexEntry& entry : node.entries)
    CollectTreePages(pager, entry.child, page, table_page, pages);
  CollectTreePages(pager, node.tail, page, table_page, pages);
}

}  // namespace

std::vector<std::byte> IndexKeyOfRow(const DatabaseHeader& header, const TableDefinition& table,
                                     const PhysicalIndex& index, const Row& row) {
  // The text order depends on the Jet generation and on the header's sort order, with the high
  // byte of sort_version passed as its version.
  const ik::KeyFormat format = header.format->jet4() ? ik::KeyFormat::kJet4 : ik::KeyFormat::kJet3;
  const ik::TextOrder order = ik::TextOrderFor(
      format,
      ik::SortOrder{header.sort_order, static_cast<std::uint8_t>(header.sort_version >> 8)});
  std::vector<ik::KeyPart> parts;
  for (const IndexColumn& column : index.columns) {
    // at() throws for a column beyond the definition, and OLE columns are refused before any key
    // is built.
    const ColumnDefinition& definition = IndexableColumn(table.columns.at(column.column));
    parts.push_back(
        ik::KeyPart{definition.type, column.ascending, ColumnValue(table, row, column)});
  }
  const std::vector<std::uint8_t> key = ik::EncodeKey(order, parts);
  std::vector<std::byte> bytes(key.size());
  std::transform(key.begin(), key.end(), bytes.begin(),
                 [](std::uint8_t b) { return std::byte{b}; });
  return bytes;
}

void AddRowToIndexes(Pager& pager, const DatabaseHeader& header, TableDefinition& table,
                     const Row& row, RowPointer at) {
  // All refusals are raised here, before the loop below, so a thrown failure leaves every tree as
  // it was.
  const std::vector<IndexChange> changes = PlanAdditions(pager, header, table, row, at);
  for (const IndexChange& change : changes) {
    PhysicalIndex& index = table.physical_indexes[change.physical];
    TreeOf(pager, table, index).Insert(change.entry);
    // Jet counts the distinct keys an index was given; removals leave the
    // count as it is.
    if (change.new_key) ++index.entry_count;
  }
}

void RemoveRowFromIndexes(Pager& pager, const DatabaseHeader& header, TableDefinition& table,
                          const Row& row, RowPointer at) {
  for (const PhysicalIndex& index : table.physical_indexes) {
    // Mirrors the skip in PlanAdditions: a row that was never added to an ignore-nulls index is
    // not looked for there.
    if (index.ignore_nulls() && NullColumns(table, index, row) == index.columns.size()) continue;
    // An entry already missing (a damaged index) does not stop the removal.
    TreeOf(pager, table, index).Remove(IndexEntry{IndexKeyOfRow(header, table, index, row), at, 0});
  }
}

std::uint32_t CreateEmptyIndex(Pager& pager, std::uint32_t table_page) {
  // The new root is an empty leaf with no siblings and no tail; the first insert fills it.
  const std::uint32_t page = AllocatePage(pager);
  IndexNode leaf;
  leaf.page = page;
  leaf.leaf = true;
  leaf.table_page = table_page;
  PackIndexNode(leaf, pager.format(), pager.Modify(page));
  return page;
}

void ReleaseIndexPages(Pager& pager, std::uint32_t root, std::uint32_t table_page) {
  if (root == 0) return;
  // A table too small for a tree may keep its index root on a data page.
  const PageRef first = pager.Read(root, table_page);
  // There is then no tree page to give back.
  if (KindOf(pager.View(first, root)) == PageKind::kData) return;
  std::set<std::uint32_t> pages;
  // Pages are collected first and released afterwards, so no page is freed while the walk may
  // still read it.
  CollectTreePages(pager, root, table_page, table_page, pages);
  for (std::uint32_t page : pages) ReleasePage(pager, page);
}

}  // namespace mdb
