#pragma once
// The definition of a new table as Jet lays it out for a DAO table
// definition: columns in the given order with their null-mask numbers,
// variable-column entries and fixed-area offsets, one B-tree per index, the
// logical indexes in name order and the Memo/OLE columns' map entries.
// Pages (definition, usage maps, index roots) are left at zero for the
// creator to fill in.
//
// Refusals: 3125 for a name Jet does not accept, 3191 when two columns
// share a name (letter case ignored), 3265 for an index naming no column,
// 5 for a table without columns or a size out of range.

#include <cstdint>
#include <string_view>

#include "mdb/base/format.h"
#include "mdb/keys/index_key.h"
#include "mdb/pages/header_writer.h"
#include "mdb/table/table_definition.h"
#include "mdb/table/table_design.h"

namespace mdb {

// What Jet copies into every column descriptor of a database: the sort
// order and code page, and (Jet 3) a per-database word or (Jet 4) the sort
// version, which the columns of its catalog show. The defaults are those of
// a database Jet creates.
inline constexpr std::uint16_t kNewDatabaseSortWord = 1;
struct ColumnLocale {
  std::uint16_t sort_order = index_key::kGeneralSortOrder;
  std::uint16_t code_page = kNewDatabaseCodePage;
  std::uint16_t sort_word = kNewDatabaseSortWord;
  std::uint16_t sort_version = 0;
};

// The locale of the columns of an existing table (the catalog's).
ColumnLocale ColumnLocaleOf(const TableDefinition& table, std::uint16_t code_page);

// 3125 unless the name is one Jet accepts for a table, column or index:
// 1 to 64 characters, no leading space, no control characters and none of
// . ! ` [ ].
void CheckObjectName(std::string_view name, std::string_view what);

TableDefinition NewTableDefinition(const TableDesign& design, const Format& format,
                                   const ColumnLocale& locale);

// The pieces a new definition is made of, for changes of an existing one.

// One column as Jet lays it out (numbers set by NumberColumns).
ColumnDefinition NewColumnDefinition(const ColumnDesign& design, std::uint16_t number,
                                     const Format& format, const ColumnLocale& locale);

// Null-mask numbers, variable-offset entries and fixed-area offsets in
// column order: a fixed column's variable entry is the count of variable
// columns before it, as Jet writes it.
void NumberColumns(TableDefinition& def);

// The B-tree of an index over the definition's columns (3265 for a column
// it does not have, 5 for a Memo/OLE column or a count outside 1 to 10).
PhysicalIndex NewPhysicalIndex(const IndexDesign& design, const TableDefinition& def,
                               const Format& format);

// Adds the index (a B-tree of its own and its logical index, numbered after
// the others) to the definition; its storage is left for the caller.
void AddIndexDefinition(TableDefinition& def, const IndexDesign& design, const Format& format);

}  // namespace mdb
