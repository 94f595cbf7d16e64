#pragma once
// Laying out one stored row from its fields: the exact inverse of
// SplitRecord. The column count, the fixed-length data at each column's
// fixed offset, the variable-length data in the order of the variable-offset
// table, then the offsets (Jet 3: one byte each with a jump table for rows
// over 255 bytes; Jet 4: two bytes each) ending with the end-of-data offset,
// the count of variable columns and the null mask. A table without variable
// columns stores no offset table at all.

#include <cstddef>
#include <span>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/table/field_encoding.h"
#include "mdb/table/table_definition.h"

namespace mdb {

// The shortest row Jet stores: room for the pointer a moved row leaves.
inline constexpr std::size_t kMinRowSize = 4;

// One field per column of the table, long values already turned into their
// references (present fields carry their stored bytes).
std::vector<std::byte> EncodeRecord(const TableDefinition& table, const Format& format,
                                    std::span<const EncodedField> fields);

// The column count a row of the table stores (its null mask has a bit for
// each), and the bytes its fixed-length data takes after that count.
std::size_t StoredColumnCount(const TableDefinition& table);
std::size_t FixedAreaSize(const TableDefinition& table);

// The largest row a data page takes.
std::size_t MaxRowSize(const Format& format);
// Refuses a bigger row with 3047.
void RequireRowFits(const Format& format, std::size_t size);

}  // namespace mdb
