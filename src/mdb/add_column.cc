// Database::AddColumn: a new column at the end of a table. Every row is laid
// out again with the new field (Null; the next numbers for an autonumber
// column, No for Yes/No), a Memo/OLE column gets its usage maps, and a
// column that is required or allows empty text gets its stored properties.

#include <algorithm>
#include <optional>
#include <vector>

#include "mdb/base/errors.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/schema/property_map.h"
#include "mdb/table/row_relayout.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/table_change.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

// A table holds at most 255 columns; the check runs before the new one is added.
constexpr std::size_t kMaxColumns = 255;

// Checks in order: the name is a valid field name, no column already has it, the table is below
// 255 columns, and an AutoNumber column is added only where none exists. The message spells the
// existing field as stored.
void RefuseUnfitColumn(const TableDefinition& def, const std::string& table,
                       const ColumnDesign& column) {
  CheckObjectName(column.name, "field");
  if (std::optional<std::size_t> other = def.FindColumn(column.name)) {
    ThrowFailure(
        platform::err::kFieldDefinedTwice,
        "The table '" + table + "' already has a field '" + def.columns[*other].name + "'.");
  }
  if (def.columns.size() >= kMaxColumns) {
    ThrowFailure(platform::err::kInvalidArgument,
                 "The table '" + table + "' already has 255 columns.");
  }
  const bool numbered = std::any_of(def.columns.begin(), def.columns.end(),
                                    [](const ColumnDefinition& c) { return c.autonumber(); });
  if (column.autonumber && numbered) {
    ThrowFailure(platform::err::kInvalidOperation,
                 "The table '" + table + "' already has an AutoNumber field.");
  }
}

// Usage maps for a new Memo/OLE column; the definition lists them by
// column name.
void AddLongValueMaps(Pager& pager, TableDefinition& def, const ColumnDefinition& column) {
  // Each Memo/OLE column gets one usage map, and in Jet 4 files a second for free-space pages.
  UsageMapRows maps(pager);
  LongValueMaps added{column.number, maps.Add(), {}};
  if (pager.format().jet4()) added.free_space_pages = maps.Add();
  def.long_value_maps.push_back(added);
  // The new column is already in def.columns, so the fallback to its name serves only entries
  // whose number matches no column.
  auto name_of = [&](const LongValueMaps& m) -> const std::string& {
    for (const ColumnDefinition& c : def.columns) {
      if (c.number == m.column_number) return c.name;
    }
    return column.name;
  };
  // Entries are kept in folded-name order; the stable sort keeps the present order of names equal
  // but for case.
  std::stable_sort(def.long_value_maps.begin(), def.long_value_maps.end(),
                   [&](const LongValueMaps& a, const LongValueMaps& b) {
                     return CompareFolded(name_of(a), name_of(b)) < 0;
                   });
}

}  // namespace

void Database::AddColumn(std::string_view table, const ColumnDesign& column) {
  const TableToChange target = FindTableToChange(*this, table);
  const TableDefinition& before = target.definition;
  RefuseUnfitColumn(before, target.entry.name, column);
  const TableDefinition catalog_table = ReadTableDefinition(*pager_, text_, kCatalogPage);
  TableDefinition after = before;
  // Number 0 is a placeholder that NumberColumns replaces; the locale comes from the catalog
  // table's definition and the file's code page.
  after.columns.push_back(
      NewColumnDefinition(column, 0, format(), ColumnLocaleOf(catalog_table, header_.code_page)));
  NumberColumns(after);
  // Each old column reads from itself and the new one from nothing; CarryColumnReferences and
  // RelayOutRows map fields by this list.
  std::vector<std::optional<std::size_t>> sources;
  for (std::size_t c = 0; c < before.columns.size(); ++c) sources.emplace_back(c);
  sources.emplace_back(std::nullopt);
  CarryColumnReferences(before, after, sources);
  const std::size_t added = after.columns.size() - 1;

  // All writes happen under one scope, committed only after maps, rows, definition and properties
  // are written; Refresh runs after the commit.
  WriteScope scope(*pager_);
  if (IsLongValue(column.type)) AddLongValueMaps(*pager_, after, after.columns[added]);
  // Gives each row's new field Null, or for an AutoNumber column the counter after increment, so
  // with next_autonumber 7 three rows get 8, 9 and 10.
  RelayOutRows(*pager_, {before, after, sources, [&](std::size_t) -> Value {
                           if (!after.columns[added].autonumber()) return Null{};
                           return static_cast<std::int32_t>(++after.next_autonumber);
                         }});
  WriteTableDefinition(*pager_, after);
  Table objects = OpenTable("MSysObjects");
  ChangeStoredProperties(objects, target.entry.id, [&](std::span<const std::byte> blob) {
    return AddColumnProperties(blob, format(), column);
  });
  scope.Commit();
  Refresh();
}

}  // namespace mdb
