#pragma once
// One column value as the bytes its row stores, with the refusals Jet makes
// when a field is set: 3314 Null in a required column, 3315 an empty text
// where the column does not allow one, 3163 a text or binary value longer
// than the column. The value must already be of the column's type
// (CoerceToColumn).

#include <cstddef>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/base/value.h"
#include "mdb/table/table_definition.h"

namespace mdb {

struct EncodedField {
  bool present = false;     // false: Null
  bool flag = false;        // a Yes/No value (kept in the null mask)
  bool long_value = false;  // `bytes` is Memo/OLE data still to be stored
  std::vector<std::byte> bytes;
};

EncodedField EncodeField(const ColumnDefinition& column, const Format& format, const Value& value);

// True when the column refuses Null: its Required property, or a column Jet
// keeps without a null flag (Yes/No aside, which has no Null).
bool RefusesNull(const ColumnDefinition& column);

}  // namespace mdb
