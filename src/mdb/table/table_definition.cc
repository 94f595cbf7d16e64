/*
 * Parses a table definition from its chain of pages into a TableDefinition. JoinPages concatenates
 * the chain into one buffer, so every offset can be read as if the definition lay on a single
 * page. ReadTableDefinition then reads the fixed header and walks the variable sections in stored
 * order: per-index count entries, column descriptors, column names, physical index entries,
 * logical index entries, logical index names and finally the long-value maps. One shared position
 * advances through the sections, so each reader depends on the one before it having consumed
 * exactly its bytes.
 */
#include "mdb/table/table_definition.h"

#include <algorithm>
#include <set>
#include <string>

#include "mdb/base/page_kind.h"
#include "mdb/table/definition_page_layout.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

constexpr std::size_t kMaxTableDefinitionPages = 64;
constexpr std::size_t kMaxIndexes = 1000;
// Column-descriptor fields the format constants do not name.
constexpr std::size_t kLongValueMapsEntrySize = 10;  // column number, two row pointers

// The table-definition pages joined into one buffer: the first page whole,
// every further page without its 8-byte header.
std::vector<std::byte> JoinPages(Pager& pager, std::uint32_t first,
                                 std::vector<std::uint32_t>& chain) {
  std::vector<std::byte> joined;
  std::set<std::uint32_t> seen;
  std::uint32_t page = first;
  std::uint32_t referrer = first;
  // The chain ends at a next-page pointer of 0. Revisiting a page, or going beyond 64 pages, is
  // reported as a loop, with referrer naming the page that pointed onward.
  while (page != 0) {
    if (!seen.insert(page).second || seen.size() > kMaxTableDefinitionPages) {
      ThrowCorrupt(Where{pager.file_name(), referrer},
                   "the table-definition chain loops back to page " + std::to_string(page));
    }
    PageRef buffer = pager.Read(page, referrer);
    ByteView view = pager.View(buffer, page);
    ExpectKind(view, PageKind::kTableDefinition, "a table-definition page");
    chain.push_back(page);
    // Dropping the headers of later pages keeps offsets continuous: with 4096-byte pages, byte
    // 4096 of the joined buffer is byte 8 of the second page.
    auto from = joined.empty() ? buffer->begin() : buffer->begin() + kDefinitionPageHeaderSize;
    joined.insert(joined.end(), from, buffer->end());
    referrer = page;
    page = view.U32(4);
  }
  return joined;
}

std::string ReadName(const ByteView& def, const Format& format, const TextCodec& text,
                     std::size_t& pos) {
  // The length is 1 or 2 bytes depending on the format and is followed by that many encoded bytes;
  // pos is left just past the name.
  std::size_t length = format.name_length_size == 1 ? def.U8(pos) : def.U16(pos);
  pos += format.name_length_size;
  std::string name = text.DecodeName(def.Slice(pos, length));
  pos += length;
  return name;
}

ColumnDefinition ReadColumn(const ByteView& def, const Format& format, std::size_t at) {
  ColumnDefinition c;
  c.type_code = def.U8(at);
  auto type = ColumnTypeFromCode(c.type_code);
  if (!type) def.Fail("a column has the unknown type code " + std::to_string(c.type_code));
  c.type = *type;
  c.number = def.U16(at + format.column_number);
  c.var_index = def.U16(at + format.column_var_index);
  c.row_number = def.U16(at + format.column_row_number);
  c.precision = def.U8(at + format.column_precision);
  c.scale = def.U8(at + format.column_scale);
  c.flags = def.U8(at + format.column_flags);
  // Only formats that define the extended-flags offset have that byte; otherwise ext_flags stays
  // 0.
  if (format.column_ext_flags != 0) c.ext_flags = def.U8(at + format.column_ext_flags);
  c.fixed_offset = def.U16(at + format.column_fixed_offset);
  c.length = def.U16(at + format.column_length);
  if (format.jet4()) {
    c.sort_version = def.U16(at + kColumnJet4SortVersionOffset);
  } else {
    c.sort_word = def.U16(at + kColumnJet3SortWordOffset);
    c.sort_order = def.U16(at + kColumnJet3SortOrderOffset);
  }
  return c;
}

std::size_t ColumnByNumber(const ByteView& def, const TableDefinition& table,
                           std::uint16_t number) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].number == number) return i;
  }
  // Index columns are resolved to positions here, so the columns must be read before the indexes.
  def.Fail("an index names column number " + std::to_string(number) + ", which the table lacks");
}

void ReadPhysicalIndexes(const ByteView& def, const Format& format, std::size_t count,
                         std::size_t& pos, TableDefinition& table) {
  for (std::size_t i = 0; i < count; ++i) {
    PhysicalIndex index;
    std::size_t at = pos + format.real_index_skip;
    for (std::size_t slot = 0; slot < kIndexColumnSlots; ++slot) {
      // Each slot is 3 bytes: a column number and an order byte whose bit 0 marks ascending. Empty
      // slots hold kNoColumn and are skipped, so columns can be shorter than the slot count.
      std::uint16_t number = def.U16(at + slot * 3);
      std::uint8_t order = def.U8(at + slot * 3 + 2);
      if (number == kNoColumn) continue;
      index.columns.push_back({number, ColumnByNumber(def, table, number), (order & 0x01) != 0});
    }
    at += kIndexColumnSlots * 3;
    index.usage_map = ReadStoredRowPointer(def, at);
    index.root_page = def.U32(at + 4);
    index.flags = def.U8(at + 8 + format.real_index_flags_skip);
    // The entry count comes from the per-index entries right after the header, not from this index
    // entry.
    index.entry_count = def.U32(format.tdef_header_size + i * format.tdef_index_count_entry + 4);
    table.physical_indexes.push_back(std::move(index));
    pos += format.real_index_entry_size;
  }
}

void ReadLogicalIndexes(const ByteView& def, const Format& format, const TextCodec& text,
                        std::size_t count, std::size_t& pos, TableDefinition& table) {
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = pos + format.logical_index_skip;
    LogicalIndex index;
    index.number = def.I32(at);
    index.physical = def.U32(at + 4);
    index.related_table_kind = def.U8(at + 8);
    index.related_index = def.I32(at + 9);
    index.related_table_page = def.U32(at + 13);
    index.cascade_updates = def.U8(at + 17) != 0;
    index.cascade_deletes = def.U8(at + 18) != 0;
    index.kind = static_cast<IndexKind>(def.U8(at + 19));
    // A logical index must name an existing physical index, which is why the physical indexes are
    // read first.
    if (index.physical >= table.physical_indexes.size()) {
      def.Fail("index " + std::to_string(i) + " refers to physical index " +
               std::to_string(index.physical) + " of " +
               std::to_string(table.physical_indexes.size()));
    }
    table.logical_indexes.push_back(std::move(index));
    pos += format.logical_index_entry_size;
  }
  // The names follow all the entries, one per logical index in entry order.
  for (auto& index : table.logical_indexes) index.name = ReadName(def, format, text, pos);
}

// The Memo/OLE column usage maps after the index names, up to the 0xFFFF
// that ends the definition (older definitions may end without it).
void ReadLongValueMaps(const ByteView& def, std::size_t pos, TableDefinition& table) {
  // The stored total length bounds the scan but never reaches past the joined buffer; at most one
  // map per column is read.
  const std::size_t end = std::min<std::size_t>(def.size(), def.U32(kDefinitionLengthOffset));
  while (pos + kLongValueMapsEntrySize <= end && def.U16(pos) != kNoColumn &&
         table.long_value_maps.size() < table.columns.size()) {
    table.long_value_maps.push_back(
        {def.U16(pos), ReadStoredRowPointer(def, pos + 2), ReadStoredRowPointer(def, pos + 6)});
    pos += kLongValueMapsEntrySize;
  }
}

}  // namespace

// The first match in stored order wins.
std::optional<std::size_t> TableDefinition::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameLetters(columns[i].name, name)) return i;
  }
  return std::nullopt;
}

TableDefinition ReadTableDefinition(Pager& pager, const TextCodec& text, std::uint32_t page) {
  const Format& format = pager.format();
  TableDefinition table;
  table.page = page;
  std::vector<std::byte> joined = JoinPages(pager, page, table.pages);
  ByteView def(joined, Where{pager.file_name(), page});

  table.row_count = def.U32(format.tdef_row_count);
  table.next_autonumber = def.U32(format.tdef_autonumber);
  table.table_type = def.U8(format.tdef_table_type);
  table.max_columns = def.U16(format.tdef_max_columns);
  table.var_column_count = def.U16(format.tdef_var_columns);
  std::size_t column_count = def.U16(format.tdef_columns);
  std::size_t logical_count = def.U32(format.tdef_logical_indexes);
  std::size_t physical_count = def.U32(format.tdef_real_indexes);
  // Counts above 1000 are rejected before they size any section, so a damaged header fails early.
  if (logical_count > kMaxIndexes || physical_count > kMaxIndexes) {
    def.Fail("the index counts are implausible");
  }
  table.owned_pages = ReadStoredRowPointer(def, format.tdef_owned_pages);
  table.free_space_pages = ReadStoredRowPointer(def, format.tdef_free_pages);

  // Column descriptors start after one count entry per physical index; with three indexes that is
  // the header size plus 3 × the entry size.
  std::size_t pos = format.tdef_header_size + physical_count * format.tdef_index_count_entry;
  for (std::size_t i = 0; i < column_count; ++i) {
    table.columns.push_back(ReadColumn(def, format, pos));
    pos += format.column_entry_size;
  }
  for (auto& column : table.columns) column.name = ReadName(def, format, text, pos);
  ReadPhysicalIndexes(def, format, physical_count, pos, table);
  ReadLogicalIndexes(def, format, text, logical_count, pos, table);
  ReadLongValueMaps(def, pos, table);
  return table;
}

}  // namespace mdb
