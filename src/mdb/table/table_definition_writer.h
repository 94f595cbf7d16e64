#pragma once
// Writing a table definition (TDEF) back: the exact inverse of
// ReadTableDefinition. The definition is first laid out as one buffer (the
// first page's 8-byte header included), then cut into pages: the first page
// takes the first page-size bytes, every further page an 8-byte header and
// the next page-size - 8 bytes.
//
// Fields Jet leaves with no meaning are written as Jet writes them for a new
// definition (zero, or its constant marks).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// The definition laid out as one buffer.
std::vector<std::byte> EncodeTableDefinition(const TableDefinition& table, const Format& format);

// How many pages an encoded definition of that size takes.
std::size_t TableDefinitionPageCount(std::size_t encoded_size, const Format& format);

// The encoded definition cut into pages; pages names them in chain order and
// must hold exactly TableDefinitionPageCount of them.
std::vector<PageBuffer> SplitTableDefinition(std::span<const std::byte> encoded,
                                             std::span<const std::uint32_t> pages,
                                             const Format& format);

// Writes the definition over its pages (table.page first, then table.pages),
// pending in the pager: more pages are allocated when it grows, surplus ones
// released when it shrinks; table.pages is updated.
void WriteTableDefinition(Pager& pager, TableDefinition& table);

}  // namespace mdb
