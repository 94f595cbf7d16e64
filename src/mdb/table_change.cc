/*
 * Looks up a table by name in a freshly refreshed catalog and returns its catalog entry with its
 * definition. It refuses, in order, anything that is not a local table, a system table, and a
 * database not open for writing. The definition is read by opening the table through the database.
 */
#include "mdb/table_change.h"

#include <string>

#include "mdb/base/errors.h"

namespace mdb {

TableToChange FindTableToChange(Database& db, std::string_view name) {
  db.Refresh();
  const CatalogEntry& entry = db.Find(name);
  if (entry.kind != ObjectKind::kTable) {
    ThrowFailure(platform::err::kObjectNotFound,
                 "'" + entry.name + "' in '" + db.file_name() + "' is not a local table.");
  }
  if (entry.system) {
    ThrowFailure(platform::err::kReadOnly,
                 "The system table '" + entry.name + "' cannot be changed.");
  }
  if (!db.pager().writable()) {
    ThrowFailure(platform::err::kReadOnly,
                 "The database '" + db.file_name() + "' is read-only: it cannot be changed.");
  }
  TableToChange target{entry, {}};
  target.definition = db.OpenTable(entry.name).definition();
  return target;
}

}  // namespace mdb
