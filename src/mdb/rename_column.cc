// Database::RenameColumn: the column's name in the table definition and,
// when the table has stored properties, the name of the column's property
// block in them.

#include <algorithm>
#include <utility>
#include <vector>

#include "mdb/base/errors.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/schema/property_map.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

// Renames the column where relationships name it, on either side.
void RenameInRelationships(Table& relationships, std::string_view table, std::string_view from,
                           std::string_view to) {
  const TableDefinition& def = relationships.definition();
  // Each pair names the object field and the column field for one side of a relationship.
  const std::pair<const char*, const char*> sides[] = {
      {"szObject", "szColumn"}, {"szReferencedObject", "szReferencedColumn"}};
  std::vector<std::pair<RowPointer, Row>> changed;
  // Changed rows are collected during the scan and written back only after it ends.
  relationships.Scan([&](RowPointer at, Row&& row) {
    bool renamed = false;
    for (const auto& [object_name, column_name] : sides) {
      const std::optional<std::size_t> object = def.FindColumn(object_name);
      const std::optional<std::size_t> column = def.FindColumn(column_name);
      // A side whose fields the table lacks is skipped.
      if (!object || !column) continue;
      const Text* o = std::get_if<Text>(&row[*object]);
      const Text* c = std::get_if<Text>(&row[*column]);
      // Only text values are compared. Both sides can match in one row, for example a relationship
      // from the table to itself, and both are renamed.
      if (o && c && SameLetters(o->utf8, table) && SameLetters(c->utf8, from)) {
        row[*column] = Text{std::string(to)};
        renamed = true;
      }
    }
    if (renamed) changed.emplace_back(at, std::move(row));
  });
  for (const auto& [at, row] : changed) relationships.Update(at, row);
}

bool HasTable(const std::vector<CatalogEntry>& catalog, std::string_view name) {
  return std::any_of(catalog.begin(), catalog.end(), [&](const CatalogEntry& e) {
    // The name must equal the catalog entry's name exactly.
    return e.kind == ObjectKind::kTable && e.name == name;
  });
}

}  // namespace

void Database::RenameColumn(std::string_view table, std::string_view from, std::string_view to) {
  Refresh();
  const CatalogEntry& entry = Find(table);
  if (entry.kind != ObjectKind::kTable) {
    ThrowFailure(platform::err::kObjectNotFound,
                 "'" + entry.name + "' in '" + file_name() + "' is not a local table.");
  }
  TableDefinition def = ReadTableDefinition(*pager_, text_, entry.table_page);
  const std::optional<std::size_t> column = def.FindColumn(from);
  if (!column) {
    ThrowFailure(platform::err::kItemNotFound,
                 "The table '" + entry.name + "' has no field '" + std::string(from) + "'.");
  }
  CheckObjectName(to, "field");
  // A match on the column being renamed is no clash; this allows, for example, renaming a column
  // to the name it already has.
  if (std::optional<std::size_t> other = def.FindColumn(to); other && *other != *column) {
    ThrowFailure(
        platform::err::kFieldDefinedTwice,
        "The table '" + entry.name + "' already has a field '" + def.columns[*other].name + "'.");
  }
  const std::int32_t id = entry.id;
  // The old name is kept before the definition changes, because it is needed to find the property
  // block and the relationship rows.
  const std::string old_name = def.columns[*column].name;

  // The definition, the stored properties and the relationship rows are all written inside this
  // scope and committed together at the end.
  WriteScope scope(*pager_);
  def.columns[*column].name = std::string(to);
  WriteTableDefinition(*pager_, def);
  Table objects = OpenTable("MSysObjects");
  // The callback receives the table's stored property blob and returns the blob with the column's
  // block renamed.
  ChangeStoredProperties(objects, id, [&](std::span<const std::byte> blob) {
    return RenamePropertyBlock(blob, format(), old_name, to);
  });
  // Relationship rows are updated only when the catalog has an MSysRelationships table.
  if (HasTable(catalog_, "MSysRelationships")) {
    Table relationships = OpenTable("MSysRelationships");
    RenameInRelationships(relationships, entry.name, old_name, to);
  }
  scope.Commit();
  Refresh();
}

}  // namespace mdb
