#pragma once
// Converting a value assigned to a field into the column's own type, the way
// DAO converts a Variant: numbers of any width into any numeric column
// (rounding half to even into integers, 6 when the value does not fit),
// numbers into Yes/No (nonzero is Yes), numeric text into numbers, whole
// numbers into text; anything else of another type is refused with 13.
// The result is of the alternative the reader gives for that column, so that
// a value written and read back compares equal.

#include "mdb/base/format.h"
#include "mdb/base/value.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// Null stays Null (the caller decides whether the column accepts it), except
// for Yes/No, which has no Null and stores No.
Value CoerceToColumn(const ColumnDefinition& column, const Format& format, const Value& value);

}  // namespace mdb
