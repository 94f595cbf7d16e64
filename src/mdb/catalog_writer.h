#pragma once
// The rows a change of the schema writes into the system tables: catalog
// rows of MSysObjects and access-control rows of MSysACEs, made by column
// name so that they fit whatever column order a file's system tables have.
// They go in through Table::Insert, which keeps the tables' indexes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mdb/database.h"

namespace mdb {

struct CatalogObject {
  std::int32_t id = 0;
  std::int32_t parent_id = 0;
  std::string name;
  std::int16_t type = 0;
  std::int32_t flags = 0;
  double date = 0;  // DateCreate and DateUpdate
  std::vector<std::byte> owner;
  std::vector<std::byte> properties;  // LvProp; none when empty
};

struct AccessControlEntry {
  std::int32_t object_id = 0;
  std::vector<std::byte> sid;
  std::int32_t acm = 0;
  bool inheritable = false;

  bool operator==(const AccessControlEntry&) const = default;
};

// A time as an OLE date (days since 1899-12-30, UTC).
double OleDateOf(std::chrono::system_clock::time_point when);

Row CatalogRow(const TableDefinition& objects, const CatalogObject& object);
Row AceRow(const TableDefinition& aces, const AccessControlEntry& ace);

// The Id of the Tables container of the catalog (3049 when it has none).
std::int32_t TablesContainerId(const std::vector<CatalogEntry>& catalog,
                               const std::string& file_name);

// The Owner of the database object MSysDb: the owner Jet gives new objects.
std::vector<std::byte> DatabaseOwner(Table& objects);

// The rows Jet gives a new table: each inheritable right of the Tables
// container granted on the table itself, the first (the creator's) to the
// owner; rights of one account are merged into one row.
std::vector<AccessControlEntry> NewTableAces(Table& aces, std::int32_t container_id,
                                             std::int32_t table_id,
                                             const std::vector<std::byte>& owner);

// The rows of `table` whose Long column `column` holds `id`.
std::vector<RowPointer> RowsWithId(Table& table, std::string_view column, std::int32_t id);

// Changes the stored properties (LvProp) of the object's catalog rows: the
// change gets the blob (empty when there is none) and returns the new one,
// or nullopt to leave the row alone. A changed row's DateUpdate records the
// change, as Jet does.
using PropertiesChange =
    std::function<std::optional<std::vector<std::byte>>(std::span<const std::byte>)>;
void ChangeStoredProperties(Table& objects, std::int32_t id, const PropertiesChange& change);

}  // namespace mdb
