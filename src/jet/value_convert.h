#pragma once
// Writing a value into a field, as DAO converts between Variant types: a
// number into a Text field becomes its text, a text "12" into a Long field
// becomes 12. A value that cannot be converted is refused with 3421, one
// outside the range of a number field with 6, a text longer than its field
// with 3163.

#include <cstdint>
#include <string>
#include <string_view>

#include "jet/dao_types.h"
#include "mdb/base/column_type.h"

namespace jet {

// What a value is converted for.
struct FieldShape {
  std::string_view name;  // for messages
  mdb::ColumnType type = mdb::ColumnType::kText;
  std::int32_t size = 0;  // Text: characters; Binary: bytes; 0 without limit
  std::uint8_t precision = 18;
  std::uint8_t scale = 0;
};

// The value as the field stores it; Null stays Null.
Value ConvertForField(const Value& value, const FieldShape& field);

// The text Visual Basic makes of a value (CStr); Null gives an empty text.
std::string ValueToText(const Value& value);

}  // namespace jet
