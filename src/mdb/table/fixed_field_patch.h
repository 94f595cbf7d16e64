#pragma once
// Changing fixed-length fields of a stored row where they lie. A row's
// fixed-length fields sit at their column's offset whether they hold a value
// or not, and the null mask at its end says which do; writing a new value
// there and setting its bit gives the bytes a full re-encoding of the row
// gives, without re-encoding or moving anything else.

#include <cstddef>
#include <span>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"
#include "mdb/table/field_encoding.h"
#include "mdb/table/table_definition.h"

namespace mdb {

struct FieldPatch {
  std::size_t column = 0;  // position in TableDefinition::columns
  EncodedField field;      // the new value, encoded
};

// True when changing these columns leaves every index, counter and long
// value as it is: each column is fixed-length (or Yes/No), no autonumber and
// in no index.
bool PatchableColumns(const TableDefinition& table, std::span<const FieldPatch> patches);

// Writes the fields into row `at` when it is stored there (not moved, not a
// pointer to a moved row) and holds the table's whole fixed area and column
// count; false, with nothing changed, otherwise.
bool PatchFixedFields(Pager& pager, const TableDefinition& table, RowPointer at,
                      std::span<const FieldPatch> patches);

}  // namespace mdb
