#pragma once
// Storing and freeing Memo/OLE data. Small values (up to 32 bytes in Jet 3,
// 64 in Jet 4, as Jet does) stay inline in the row when the row has room;
// the caller decides that. Others go to long-value pages owned by the
// column's usage map: one row of a page when the value fits a page (pages
// shared between values), else a chain of rows on pages of their own, each
// row starting with the pointer to the next.

#include <cstddef>
#include <span>
#include <vector>

#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// Largest long value Jet keeps inline.
std::size_t MaxInlineLongValue(const Format& format);

// The 12-byte reference followed by the data itself.
std::vector<std::byte> InlineLongValue(std::span<const std::byte> data);

// Stores the data on long-value pages of the column; returns the reference.
std::vector<std::byte> StoreLongValue(Pager& pager, const TableDefinition& table,
                                      const ColumnDefinition& column,
                                      std::span<const std::byte> data);

// Frees what a reference (found in a row of the table) keeps on long-value
// pages; a page left without live rows goes back to the database.
void FreeLongValue(Pager& pager, const TableDefinition& table, const ColumnDefinition& column,
                   const ByteView& reference);

}  // namespace mdb
