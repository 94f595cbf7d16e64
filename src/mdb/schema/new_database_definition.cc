#include "mdb/schema/new_database_definition.h"

#include <algorithm>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/keys/index_key.h"
#include "mdb/pages/header_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/text/letter_case.h"

namespace mdb::new_database {
namespace {

// Jet keeps the database's sort order and code page in every column
// descriptor of the tables it creates: Jet 4 the sort order (1033) where
// Decimal columns keep precision and scale, Jet 3 the code page (1252)
// there, with the sort order and a constant word before it.

ColumnDefinition MakeColumn(const SystemColumn& c, const Format& format) {
  ColumnDefinition column;
  column.name = std::string(c.name);
  column.type = c.type;
  column.type_code = static_cast<std::uint8_t>(c.type);
  column.number = c.number;
  column.var_index = c.var_index;
  column.row_number = 0;
  column.fixed_offset = c.fixed_offset;
  column.length = c.length;
  column.flags = c.flags;
  std::uint16_t misc = format.jet4() ? index_key::kGeneralSortOrder : kNewDatabaseCodePage;
  column.precision = static_cast<std::uint8_t>(misc & 0xFF);
  column.scale = static_cast<std::uint8_t>(misc >> 8);
  if (!format.jet4()) {
    column.sort_word = kNewDatabaseSortWord;
    column.sort_order = index_key::kGeneralSortOrder;
  }
  return column;
}

std::size_t ColumnPosition(const TableDefinition& table, std::string_view name) {
  auto at = table.FindColumn(name);
  if (!at) {
    ThrowFailure(platform::err::kItemNotFound,
                 "The system table index names a column '" + std::string(name) + "' it lacks.");
  }
  return *at;
}

PhysicalIndex MakePhysicalIndex(const SystemIndex& index, const TableDefinition& table) {
  PhysicalIndex physical;
  for (std::string_view name : index.columns) {
    std::size_t at = ColumnPosition(table, name);
    physical.columns.push_back({table.columns[at].number, at, true});
  }
  physical.flags = index.flags;
  return physical;
}

// Jet writes 4 into both cascade bytes of a system table's index entry.
LogicalIndex MakeLogicalIndex(const SystemIndex& index) {
  LogicalIndex logical;
  logical.name = std::string(index.name);
  logical.number = index.number;
  logical.physical = index.physical;
  logical.kind = index.primary ? IndexKind::kPrimaryKey : IndexKind::kNormal;
  logical.related_index = -1;
  logical.cascade_updates = true;
  logical.cascade_deletes = true;
  return logical;
}

}  // namespace

TableDefinition SystemTableDefinition(const SystemTable& table, const Format& format) {
  TableDefinition def;
  def.table_type = kSystemTableType;
  for (const SystemColumn& c : table.columns) {
    def.columns.push_back(MakeColumn(c, format));
    if (!def.columns.back().fixed()) ++def.var_column_count;
  }
  def.max_columns = static_cast<std::uint16_t>(def.columns.size());
  def.physical_indexes.resize(table.indexes.size());
  for (const SystemIndex& index : table.indexes) {
    def.physical_indexes.at(index.physical) = MakePhysicalIndex(index, def);
    def.logical_indexes.push_back(MakeLogicalIndex(index));
  }
  // Jet lists the Memo/OLE columns' usage maps by column name.
  std::vector<const ColumnDefinition*> long_values;
  for (const ColumnDefinition& c : def.columns) {
    if (IsLongValue(c.type)) long_values.push_back(&c);
  }
  std::sort(long_values.begin(), long_values.end(),
            [](const auto* a, const auto* b) { return CompareFolded(a->name, b->name) < 0; });
  for (const ColumnDefinition* c : long_values) def.long_value_maps.push_back({c->number, {}, {}});
  return def;
}

}  // namespace mdb::new_database
