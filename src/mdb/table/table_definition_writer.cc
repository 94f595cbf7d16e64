/*
 * Serializes a TableDefinition into the byte layout that ReadTableDefinition parses, then writes
 * it over a chain of definition pages. EncodeTableDefinition lays out every section in the
 * reader's order through Layout, which grows the buffer as offsets are written, and records the
 * total length. TableDefinitionPageCount and SplitTableDefinition cut that buffer into page
 * buffers linked by next-page pointers. WriteTableDefinition resizes the page chain to the needed
 * count before storing each buffer in the pager.
 */
#include "mdb/table/table_definition_writer.h"

#include <algorithm>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/page_header.h"
#include "mdb/table/definition_page_layout.h"
#include "mdb/text/name_encoding.h"
#include "platform/error.h"

namespace mdb {
namespace {

// Constant marks Jet 4 writes into every definition, column and index entry.
constexpr std::uint32_t kJet4TableMark = 0x0659;
constexpr std::uint32_t kJet4IndexMark = 0x0783;
constexpr std::size_t kJet4TableMarkOffset = 12;
// Jet 4 sets this byte of every definition; autonumbering needs it.
constexpr std::size_t kJet4AutonumberFlagOffset = 24;

// Little-endian writes at fixed offsets into a growing buffer.
class Layout {
 public:
  // Holds a reference to the caller's buffer, so that buffer must outlive it; writes past the end
  // extend the buffer with zero bytes.
  explicit Layout(std::vector<std::byte>& bytes) : bytes_(bytes) {}

  void U8(std::size_t at, std::uint8_t v) { Put(at, v, 1); }
  void U16(std::size_t at, std::uint16_t v) { Put(at, v, 2); }
  void U32(std::size_t at, std::uint32_t v) { Put(at, v, 4); }
  // A row pointer takes 4 bytes: the row number in the first byte and the low 24 bits of the page
  // in the next three.
  void Pointer(std::size_t at, RowPointer p) {
    U8(at, static_cast<std::uint8_t>(p.row));
    Put(at + 1, p.page, 3);
  }
  void Bytes(std::size_t at, std::span<const std::byte> data) {
    Grow(at + data.size());
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  void Grow(std::size_t size) {
    if (bytes_.size() < size) bytes_.resize(size);
  }
  // Little-endian: byte i holds bits 8i to 8i+7 of v, so U16(at, 0x1234) stores 0x34 then 0x12.
  void Put(std::size_t at, std::uint64_t v, std::size_t width) {
    Grow(at + width);
    for (std::size_t i = 0; i < width; ++i) bytes_[at + i] = static_cast<std::byte>(v >> (8 * i));
  }

  std::vector<std::byte>& bytes_;
};

// Appends a name with its length (1 byte Jet 3, 2 bytes Jet 4).
void PutName(Layout& out, std::size_t& pos, const Format& format, std::string_view utf8) {
  std::vector<std::byte> bytes = EncodeName(format, utf8);
  // In Jet 3 a name whose encoding exceeds 255 bytes is refused, because its length must fit the
  // 1-byte prefix.
  if (format.name_length_size == 1) {
    if (bytes.size() > 0xFF) RefuseName(utf8, "it is too long");
    out.U8(pos, static_cast<std::uint8_t>(bytes.size()));
  } else {
    out.U16(pos, static_cast<std::uint16_t>(bytes.size()));
  }
  pos += format.name_length_size;
  out.Bytes(pos, bytes);
  pos += bytes.size();
}

void PutHeader(Layout& out, const TableDefinition& table, const Format& format) {
  out.U8(0, static_cast<std::uint8_t>(PageKind::kTableDefinition));
  out.U8(1, 0x01);
  if (format.jet4()) {
    out.U32(kJet4TableMarkOffset, kJet4TableMark);
    out.U8(kJet4AutonumberFlagOffset, 0x01);
  } else {
    out.U8(2, 'V');
    out.U8(3, 'C');
  }
  out.U32(format.tdef_row_count, table.row_count);
  out.U32(format.tdef_autonumber, table.next_autonumber);
  out.U8(format.tdef_table_type, table.table_type);
  out.U16(format.tdef_max_columns, table.max_columns);
  out.U16(format.tdef_var_columns, table.var_column_count);
  out.U16(format.tdef_columns, static_cast<std::uint16_t>(table.columns.size()));
  out.U32(format.tdef_logical_indexes, static_cast<std::uint32_t>(table.logical_indexes.size()));
  out.U32(format.tdef_real_indexes, static_cast<std::uint32_t>(table.physical_indexes.size()));
  out.Pointer(format.tdef_owned_pages, table.owned_pages);
  out.Pointer(format.tdef_free_pages, table.free_space_pages);
  // One entry per physical index, placed before the column descriptors: a zero word, the entry
  // count at +4, and another zero word when the entry is wider than 8 bytes.
  for (std::size_t i = 0; i < table.physical_indexes.size(); ++i) {
    std::size_t at = format.tdef_header_size + i * format.tdef_index_count_entry;
    out.U32(at, 0);
    out.U32(at + 4, table.physical_indexes[i].entry_count);
    if (format.tdef_index_count_entry > 8) out.U32(at + 8, 0);
  }
}

void PutColumn(Layout& out, std::size_t at, const ColumnDefinition& c, const Format& format) {
  out.U8(at, c.type_code);
  if (format.jet4()) {
    out.U32(at + 1, kJet4TableMark);
    out.U16(at + kColumnJet4SortVersionOffset, c.sort_version);
    out.U8(at + format.column_ext_flags, c.ext_flags);
  } else {
    out.U16(at + kColumnJet3SortWordOffset, c.sort_word);
    out.U16(at + kColumnJet3SortOrderOffset, c.sort_order);
  }
  out.U16(at + format.column_number, c.number);
  out.U16(at + format.column_var_index, c.var_index);
  out.U16(at + format.column_row_number, c.row_number);
  out.U8(at + format.column_precision, c.precision);
  out.U8(at + format.column_scale, c.scale);
  out.U8(at + format.column_flags, c.flags);
  out.U16(at + format.column_fixed_offset, c.fixed_offset);
  out.U16(at + format.column_length, c.length);
}

void PutPhysicalIndex(Layout& out, std::size_t at, const PhysicalIndex& index,
                      const Format& format) {
  // More key columns than there are slots cannot be stored, so the write is refused.
  if (index.columns.size() > kIndexColumnSlots) {
    throw platform::Failure(platform::err::kInvalidArgument, std::string(kErrorSource),
                            "An index can have at most 10 columns.");
  }
  if (format.jet4()) out.U32(at, kJet4IndexMark);
  std::size_t slot_at = at + format.real_index_skip;
  // Used slots are packed first and the rest hold kNoColumn, which ReadPhysicalIndexes skips, so a
  // round trip gives back the same columns.
  for (std::size_t slot = 0; slot < kIndexColumnSlots; ++slot) {
    bool used = slot < index.columns.size();
    out.U16(slot_at + slot * 3, used ? index.columns[slot].column_number : kNoColumn);
    out.U8(slot_at + slot * 3 + 2, used && index.columns[slot].ascending ? 0x01 : 0x00);
  }
  std::size_t tail = slot_at + kIndexColumnSlots * 3;
  out.Pointer(tail, index.usage_map);
  out.U32(tail + 4, index.root_page);
  const std::size_t flags_at = tail + 8 + format.real_index_flags_skip;
  out.U8(flags_at, index.flags);
  // Jet 4 ends the entry with unused bytes; in Jet 3 the flags are its last.
  const std::size_t last = at + format.real_index_entry_size - 1;
  // Writing the last byte makes the buffer span the whole entry even when its trailing bytes are
  // otherwise untouched.
  if (last > flags_at) out.U8(last, 0);
}

void PutLogicalIndex(Layout& out, std::size_t at, const LogicalIndex& index, const Format& format) {
  if (format.jet4()) out.U32(at, kJet4TableMark);
  std::size_t f = at + format.logical_index_skip;
  out.U32(f, static_cast<std::uint32_t>(index.number));
  out.U32(f + 4, index.physical);
  out.U8(f + 8, index.related_table_kind);
  out.U32(f + 9, static_cast<std::uint32_t>(index.related_index));
  out.U32(f + 13, index.related_table_page);
  // A foreign key keeps its cascade options here; every other index has
  // Jet's constant 4 in both bytes.
  const std::uint8_t set = index.kind == IndexKind::kForeignKey ? 1 : 4;
  out.U8(f + 17, index.cascade_updates ? set : 0);
  out.U8(f + 18, index.cascade_deletes ? set : 0);
  out.U8(f + 19, static_cast<std::uint8_t>(index.kind));
  // Jet 4 ends the entry with unused bytes; in Jet 3 the kind is its last.
  const std::size_t last = at + format.logical_index_entry_size - 1;
  if (last > f + 19) out.U8(last, 0);
}

}  // namespace

std::vector<std::byte> EncodeTableDefinition(const TableDefinition& table, const Format& format) {
  std::vector<std::byte> bytes;
  Layout out(bytes);
  PutHeader(out, table, format);
  // The sections follow the reader's order, and pos runs through them just as
  // ReadTableDefinition's pos does.
  std::size_t pos =
      format.tdef_header_size + table.physical_indexes.size() * format.tdef_index_count_entry;
  for (const auto& column : table.columns) {
    PutColumn(out, pos, column, format);
    pos += format.column_entry_size;
  }
  for (const auto& column : table.columns) PutName(out, pos, format, column.name);
  for (const auto& index : table.physical_indexes) {
    PutPhysicalIndex(out, pos, index, format);
    pos += format.real_index_entry_size;
  }
  for (const auto& index : table.logical_indexes) {
    PutLogicalIndex(out, pos, index, format);
    pos += format.logical_index_entry_size;
  }
  for (const auto& index : table.logical_indexes) PutName(out, pos, format, index.name);
  for (const auto& maps : table.long_value_maps) {
    out.U16(pos, maps.column_number);
    out.Pointer(pos + 2, maps.owned_pages);
    out.Pointer(pos + 6, maps.free_space_pages);
    pos += 10;
  }
  // The kNoColumn terminator closes the long-value maps, and the stored length includes it: if the
  // last map ends at 600, the length written is 602.
  out.U16(pos, kNoColumn);
  pos += 2;
  out.U32(kDefinitionLengthOffset, static_cast<std::uint32_t>(pos));
  return bytes;
}

std::size_t TableDefinitionPageCount(std::size_t encoded_size, const Format& format) {
  // The first page holds page_size bytes and each further page holds page_size - 8. Example:
  // 4096-byte pages and 5000 encoded bytes give rest 904, hence one more page and 2 in all.
  if (encoded_size <= format.page_size) return 1;
  std::size_t rest = encoded_size - format.page_size;
  std::size_t per_page = format.page_size - kDefinitionPageHeaderSize;
  return 1 + (rest + per_page - 1) / per_page;
}

std::vector<PageBuffer> SplitTableDefinition(std::span<const std::byte> encoded,
                                             std::span<const std::uint32_t> pages,
                                             const Format& format) {
  std::vector<PageBuffer> out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PageBuffer page(format.page_size);
    Layout layout(page);
    // The first page's header is already in the encoded bytes; later pages get theirs written
    // below.
    std::size_t start = i == 0 ? 0 : kDefinitionPageHeaderSize;
    std::size_t take = std::min(encoded.size() - from, format.page_size - start);
    layout.Bytes(start, encoded.subspan(from, take));
    from += take;
    if (i != 0) {
      layout.U8(0, static_cast<std::uint8_t>(PageKind::kTableDefinition));
      layout.U8(1, 0x01);
      if (!format.jet4()) {
        layout.U8(2, 'V');
        layout.U8(3, 'C');
      }
    }
    // The last page points to 0, which ends the walk in JoinPages.
    layout.U32(kNextDefinitionPageOffset, i + 1 < pages.size() ? pages[i + 1] : 0);
    if (format.jet4()) {
      // Jet 4 pages record their free space less the header size: a second page holding 904 bytes
      // after its 8-byte header has 3184 bytes free and stores 3176.
      std::size_t used = start + take;
      std::size_t free = format.page_size - used;
      layout.U16(kFreeSpaceOffset, static_cast<std::uint16_t>(free > kDefinitionPageHeaderSize
                                                                  ? free - kDefinitionPageHeaderSize
                                                                  : 0));
    }
    out.push_back(std::move(page));
  }
  return out;
}

void WriteTableDefinition(Pager& pager, TableDefinition& table) {
  const Format& format = pager.format();
  std::vector<std::byte> encoded = EncodeTableDefinition(table, format);
  std::size_t needed = TableDefinitionPageCount(encoded.size(), format);
  std::vector<std::uint32_t> pages = table.pages;
  // A chain that is empty, or that does not start at the definition's page, is replaced by the
  // first page alone.
  if (pages.empty() || pages.front() != table.page) pages = {table.page};
  while (pages.size() < needed) pages.push_back(AllocatePage(pager));
  // Surplus pages are released from the end, so the chain keeps its leading pages: with three
  // pages held and two needed, the third is released.
  while (pages.size() > needed) {
    ReleasePage(pager, pages.back());
    pages.pop_back();
  }
  std::vector<PageBuffer> buffers = SplitTableDefinition(encoded, pages, format);
  for (std::size_t i = 0; i < pages.size(); ++i) pager.Modify(pages[i]) = std::move(buffers[i]);
  table.pages = std::move(pages);
}

}  // namespace mdb
