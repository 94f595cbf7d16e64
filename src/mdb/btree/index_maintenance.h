#pragma once
// Keeps every index of a table in step with its rows: the key of a row for
// each physical index, entries added and removed in the B-tree (leaf and
// intermediate page splits, pages from the pager's free pages), the per-index
// entry counts of the definition. A unique index that would get a second
// entry with the same key refuses with 3022; the caller's WriteScope then
// discards everything the operation changed.

#include <cstdint>
#include <vector>

#include "mdb/base/row_pointer.h"
#include "mdb/base/value.h"
#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

struct DatabaseHeader;

// The key bytes of `row` for one physical index (sort order from `header`).
std::vector<std::byte> IndexKeyOfRow(const DatabaseHeader& header, const TableDefinition& table,
                                     const PhysicalIndex& index, const Row& row);

// Adds the row to every index of the table (3022 on a duplicate in a unique
// index). `table.physical_indexes[i].entry_count` is updated in `table`; the
// caller writes the definition's counters back.
void AddRowToIndexes(Pager& pager, const DatabaseHeader& header, TableDefinition& table,
                     const Row& row, RowPointer at);
// Removes the row's entries from every index of the table.
void RemoveRowFromIndexes(Pager& pager, const DatabaseHeader& header, TableDefinition& table,
                          const Row& row, RowPointer at);

// A new, empty index B-tree (one empty leaf page) of the table whose
// definition starts at table_page; returns its root page.
std::uint32_t CreateEmptyIndex(Pager& pager, std::uint32_t table_page);
// Gives every page of an index B-tree back to the free pages.
void ReleaseIndexPages(Pager& pager, std::uint32_t root, std::uint32_t table_page);

}  // namespace mdb
