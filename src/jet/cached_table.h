#pragma once
// One table of an open file as the engine keeps it: its definition and, once
// asked for, its rows and the fields of a recordset on it.

#include <memory>
#include <utility>

#include "jet/field_list.h"
#include "jet/table_snapshot.h"
#include "mdb/database.h"

namespace jet {

struct CachedTable {
  explicit CachedTable(mdb::Table t) : table(std::move(t)) {}
  mdb::Table table;
  std::unique_ptr<TableSnapshot> snapshot;
  std::shared_ptr<const FieldList> fields;
  bool dropped = false;  // the file state no longer keeps it
};

}  // namespace jet
