#pragma once
// Values compared as Jet compares them: numbers (Boolean, Byte, Integer,
// Long, Currency, Single, Double, Date/Time, Decimal) by their numeric
// value, text (Text, Memo) without regard to letter case, binary data byte by
// byte; Null equals nothing, not even Null.

#include <optional>
#include <string>

#include "jet/dao_types.h"
#include "mdb/base/column_type.h"

namespace jet {

// What a comparison can set a value against.
enum class ValueClass { kNull, kNumber, kText, kBinary, kGuid };

ValueClass ClassOf(const Value& value);
ValueClass ClassOfColumn(mdb::ColumnType type);
// True when values of the two classes can be compared (Null with anything).
bool Comparable(ValueClass a, ValueClass b);

// The numeric value of a number (True is -1); 0 for other values.
double NumericValue(const Value& value);

// Negative, zero or positive; nullopt when either side is Null. Both values
// must be of comparable classes.
std::optional<int> CompareValues(const Value& a, const Value& b);

// The order of ORDER BY: Null before every value, then CompareValues.
int SortCompare(const Value& a, const Value& b);

// Appends to `key` a form of a non-Null value that is the same for two
// values exactly when CompareValues finds them equal.
void AppendEqualityKey(std::string& key, const Value& value);

}  // namespace jet
