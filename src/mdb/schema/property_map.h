#pragma once
// The stored properties of an object (the LvProp blob of its MSysObjects
// row): "MR2\0" (Jet 4) or "KKD\0" (Jet 3), then chunks, each a 32-bit
// length (header included) and a 16-bit type. Chunk 0x80 lists the property
// names; chunks 0x00 and 0x01 are property blocks, each starting with the
// name of what it describes (empty for the object itself, else a column):
// a 32-bit length of that name part, a 16-bit name length and the name.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/table/table_design.h"

namespace mdb {

// The blob with the property block of column `from` (letter case ignored)
// named `to`, or nullopt when it has no block of that name. A blob that is
// no property map, or whose lengths do not fit, is left alone (nullopt).
std::optional<std::vector<std::byte>> RenamePropertyBlock(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          std::string_view from,
                                                          std::string_view to);

// The blob without the property block of column `name` (letter case
// ignored), or nullopt when it has none (or is no property map).
std::optional<std::vector<std::byte>> RemovePropertyBlock(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          std::string_view name);

// The blob with a block for a column added to the table, holding its
// AllowZeroLength and Required when either is Yes (names the names chunk
// lacks are added to it). An empty blob becomes the map NewTableProperties
// makes for that column alone. nullopt when the column needs no block, or
// the blob is no property map Jet could extend.
std::optional<std::vector<std::byte>> AddColumnProperties(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          const ColumnDesign& column);

// The stored properties of a new table, as Jet stores fields' properties set
// before the table is appended: the names chunk (names in order of first
// use), then a block per column whose AllowZeroLength or Required is Yes, in
// column order, holding AllowZeroLength, then Required, each a Yes/No entry
// (type 1, value 0x01) with the DDL flag set. Jet's default (No) is not
// stored, and the table gets no block of its own (Jet adds one only when a
// table property is set). Empty when no column has either.
std::vector<std::byte> NewTableProperties(const TableDesign& design, const Format& format);

}  // namespace mdb
