#pragma once
// The column rules a table keeps in its stored properties: the LvProp blob of
// its MSysObjects row, "MR2\0" (Jet 4) or "KKD\0" (Jet 3) and then chunks,
// each a 32-bit length (itself included) and a 16-bit type. Chunk 0x80 lists
// the property names (16-bit length, name); a chunk 0x01 holds the
// properties of one column: a name part (32-bit length, 16-bit name length,
// the column name), then entries of a 16-bit length, a DDL flag, a type, the
// 16-bit index of the property's name, a 16-bit value length and the value.
//
// AllowZeroLength and Required (Yes/No values) are set on the definition's
// columns; a column without them keeps Jet's default (No). A blob that does
// not parse is ignored: the table opens with the defaults.

#include <cstddef>
#include <span>

#include "mdb/pager/pager.h"
#include "mdb/table/table_definition.h"
#include "mdb/text/text_codec.h"

namespace mdb {

// Sets the rules from a property blob.
void ApplyColumnProperties(std::span<const std::byte> blob, const TextCodec& text,
                           TableDefinition& table);

// Finds the table's MSysObjects row (its Id names the definition page) and
// sets the rules from its LvProp.
void ReadColumnProperties(Pager& pager, const TextCodec& text, TableDefinition& table);

}  // namespace mdb
