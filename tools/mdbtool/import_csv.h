#pragma once
// `mdbtool import`: the rows of a CSV file (a header row of column names,
// then one record a row) added to a table of a database, as one
// transaction: a record that cannot be stored stops the import, which then
// leaves the file exactly as it was.

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace mdbtool {

struct ImportRequest {
  std::string database;  // path of the .mdb file
  std::string table;
  std::string csv;  // path of the CSV file
  // For a new table: "Name=Text(50),Qty=Long", the types of some or all
  // columns; the others are inferred from the data. Refused for an
  // existing table.
  std::string types;
};

// Adds the rows; returns how many. An existing table takes the columns the
// header names (letter case ignored; 3265 for a name it does not have), its
// other columns get Null or their autonumber. A table that is not there is
// created with the header's columns. A record is refused with its CSV line
// number in the description and the number of the failure (5 a field that
// is no value of its column's type, 6 out of range, 3022 a duplicate key,
// ...). 53 when the CSV file cannot be read.
std::uint64_t ImportCsv(platform::Env& env, const ImportRequest& request);

}  // namespace mdbtool
