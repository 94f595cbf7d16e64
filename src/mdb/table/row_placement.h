#pragma once
// Where the rows of a table lie on its data pages. A new row goes onto a
// page of the table's free-space map that has room (pages found full are
// taken out of that map), else onto a new page recorded in both the
// owned-pages and the free-space map. A row that outgrows its page moves to
// another page and its slot keeps a pointer to the new place (flagged as an
// overflow row; the moved row is flagged deleted so scans visit it once
// through the pointer), so the row's address stays valid.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// Puts the row bytes on a page of the table with the given row flags.
RowPointer PlaceRow(Pager& pager, const TableDefinition& table, std::span<const std::byte> row,
                    std::uint16_t flags);

// Replaces the row at `at` (following its overflow pointer).
void RewriteRow(Pager& pager, const TableDefinition& table, RowPointer at,
                std::span<const std::byte> row);

// Deletes the row at `at` (and the moved row its pointer leads to); its page
// returns to the free-space map.
void RemoveRow(Pager& pager, const TableDefinition& table, RowPointer at);

}  // namespace mdb
