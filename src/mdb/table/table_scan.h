#pragma once
// Walking the rows of a table in stored order: the pages of its usage map in
// page order, on each page the rows in row-table order, deleted rows skipped
// and overflow pointers followed to the row's real place.

#include <functional>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

using RowVisitor = std::function<void(RowPointer, const ByteView& row)>;

// What a scan does with what it cannot read in full: a page its owned-pages
// map lists that is no data page of the table or lies beyond the end of the
// file, or (for a user table) live rows that are not as many as the
// definition counts. A reader refuses them as damage, so that a damaged table
// never reads as a shorter one; the consistency check skips them and reports
// them as findings of its own.
enum class Incomplete { kRefuse, kSkip };

void ScanRows(Pager& pager, const TableDefinition& table, const RowVisitor& visit,
              Incomplete incomplete = Incomplete::kRefuse);

// The bytes of one row, following overflow pointers; nullopt for a deleted
// row. `keep` holds the page the view points into.
std::optional<ByteView> ResolveRow(Pager& pager, RowPointer at, std::uint32_t referring_page,
                                   PageRef& keep);

}  // namespace mdb
