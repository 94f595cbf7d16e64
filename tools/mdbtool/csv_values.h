#pragma once
// Values of CSV fields for columns of a known type, and column types for
// fields of none: what `import` reads. A field is read in the encodings
// `export` writes (docs/mdbtool.md), so that an exported table imports back
// as it was; an empty field is Null, an empty quoted field of a Text or
// Memo column an empty text.

#include <optional>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "mdb/base/value.h"
#include "mdb/table/table_design.h"

namespace mdbtool {

// Fails with 5 (no value of the type) or 6 (out of range), naming `where`.
mdb::Value ValueFromCsv(const CsvField& field, mdb::ColumnType type, const std::string& where);

// The narrowest type every field of a column reads as: Long, Double,
// Date/Time, else Text(255), or Memo for a text longer than 255 characters.
// A column of empty fields is Text.
mdb::ColumnDesign InferColumn(const std::string& name, const std::vector<const CsvField*>& fields);

// A column's design from a type as --types gives it: a name of `dump`'s
// "type" ("Long", "Date/Time", ...), Text and Binary with an optional size
// in parentheses ("Text(50)"). Refused with 5.
mdb::ColumnDesign ColumnFromTypeName(const std::string& name, const std::string& type);

}  // namespace mdbtool
