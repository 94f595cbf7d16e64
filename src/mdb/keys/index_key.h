#pragma once
// Index entry keys as Jet writes them: one flag byte per column followed by
// the column's value in an order-preserving byte form, so that plain byte
// comparison of two keys orders them as the index does. Descending columns
// use the bitwise inverse. Leaf entries append the row pointer.
//
// This layer takes column values and knows nothing of pages or tables.

#include <cstdint>
#include <span>
#include <vector>

#include "mdb/base/column_type.h"
#include "mdb/base/row_pointer.h"
#include "mdb/base/value.h"

namespace mdb::index_key {

enum class KeyFormat : std::uint8_t { kJet3, kJet4 };

// The locale id of the "General" collating order (0x409).
inline constexpr std::uint16_t kGeneralSortOrder = 1033;

// The collating order stored in the database header and in each text column.
struct SortOrder {
  std::uint16_t locale = kGeneralSortOrder;
  std::uint8_t version = 0;  // Jet 4 only; 0 is the Access 2000-2003 order
};

// The text encodings this layer produces.
enum class TextOrder : std::uint8_t {
  kGeneralJet3,  // Access 97 "General"
  kGeneralJet4,  // Access 2000-2003 "General" (later called "General legacy")
};

// The text order for a database of `format` whose sort order is `order`;
// fails (5) for orders we cannot encode.
TextOrder TextOrderFor(KeyFormat format, SortOrder order);

// One column of a key: its type decides the encoding of the value, a value
// of the column's own type (any integer for Byte, Integer and Long, range
// checked; Text or Memo for either text type; Binary for Binary and fixed
// binary). Yes/No columns take a Null as No.
struct KeyPart {
  ColumnType type = ColumnType::kLong;
  bool ascending = true;
  Value value;
};

// The key bytes of an entry for the given column values, in index column order.
std::vector<std::uint8_t> EncodeKey(TextOrder order, std::span<const KeyPart> parts);

// A leaf entry: the key, then the page (3 bytes, big-endian) and row number
// (1 byte).
std::vector<std::uint8_t> EncodeLeafEntry(TextOrder order, std::span<const KeyPart> parts,
                                          RowPointer row);

// An intermediate entry: a leaf entry followed by the child page (4 bytes, big-endian).
std::vector<std::uint8_t> EncodeNodeEntry(TextOrder order, std::span<const KeyPart> parts,
                                          RowPointer row, std::uint32_t child_page);

// Appends `row` as it follows a key.
void AppendRowPointer(std::vector<std::uint8_t>& out, RowPointer row);

}  // namespace mdb::index_key
