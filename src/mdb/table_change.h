#pragma once
// What every change of an existing table's columns or indexes starts from:
// the table's catalog entry and its definition as it is in the file, with
// the refusals they share.

#include <string_view>

#include "mdb/database.h"

namespace mdb {

struct TableToChange {
  CatalogEntry entry;
  TableDefinition definition;  // with the columns' stored properties
};

// 3011 when there is no local table of that name (a linked table or query
// is none either); 3027 for a system table or a file open for reading.
TableToChange FindTableToChange(Database& db, std::string_view name);

}  // namespace mdb
