#pragma once
// Rewriting every row of a table for a changed list of columns: each field a
// column keeps is carried over as stored (long values keep their pages), a
// new column takes a value given for the row, and the long values of a
// column no longer there are freed. Every row keeps its address, so the
// table's indexes stay valid for the columns they share.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "mdb/base/value.h"
#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// For each column of `after`, the column of `before` whose fields it takes
// over, or nullopt for a new column, which gets `fill(column)` for each row
// (fixed-size values only; Null by default).
struct RowRelayout {
  const TableDefinition& before;
  const TableDefinition& after;
  std::span<const std::optional<std::size_t>> sources;
  std::function<Value(std::size_t column)> fill;
};

// Rewrites the rows (pending in the pager); 3047 when a row outgrows a page.
void RelayOutRows(Pager& pager, const RowRelayout& relayout);

// Points the index columns and the Memo/OLE usage maps of `after` (copied
// from `before`, then renumbered) at the columns' new positions and
// numbers; returns the usage maps of the columns that are gone, which leave
// the definition. Every index column must still be there.
std::vector<LongValueMaps> CarryColumnReferences(
    const TableDefinition& before, TableDefinition& after,
    std::span<const std::optional<std::size_t>> sources);

}  // namespace mdb
