/*
 * Sets AllowZeroLength and Required on a TableDefinition's columns from the table's stored
 * property blob. ReadColumnProperties scans the catalog for the local-table row whose Id points at
 * the definition's page. It then decodes that row's LvProp field and passes the bytes to
 * ApplyColumnProperties. That function walks the chunks in order: a names chunk fills the list
 * that later column chunks index into, so a column chunk seen before any names chunk matches no
 * property. Every length is bounds-checked, and a malformed part ends parsing quietly, leaving the
 * defaults.
 */
#include "mdb/schema/column_properties.h"

#include <optional>
#include <string>
#include <vector>

#include "mdb/schema/catalog.h"
#include "mdb/schema/property_map_layout.h"
#include "mdb/table/record.h"
#include "mdb/table/table_scan.h"
#include "mdb/text/letter_case.h"
#include "platform/error.h"

namespace mdb {
namespace {

constexpr std::size_t kEntryHeader = 8;  // length, DDL flag, type, name index, value length

// Little-endian reads that report whether the bytes are there.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  bool Has(std::size_t at, std::size_t n) const {
    // Subtracting at from the size, rather than adding n to at, keeps huge lengths from wrapping
    // around.
    return at <= bytes_.size() && n <= bytes_.size() - at;
  }
  // Assembles n bytes, at most 4, little-endian. The caller must have checked Has first.
  std::uint32_t U(std::size_t at, std::size_t n) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
      v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[at + i])} << (8 * i);
    return v;
  }
  std::span<const std::byte> Slice(std::size_t at, std::size_t n) const {
    return bytes_.subspan(at, n);
  }

 private:
  std::span<const std::byte> bytes_;
};

std::vector<std::string> ReadNames(const Reader& r, std::size_t at, std::size_t end,
                                   const TextCodec& text) {
  std::vector<std::string> names;
  // Stops at the chunk end or blob end. A name whose length runs past either ends the list early,
  // and the names read so far are kept.
  while (r.Has(at, 2) && at + 2 <= end) {
    std::size_t length = r.U(at, 2);
    if (!r.Has(at + 2, length) || at + 2 + length > end) break;
    names.push_back(text.DecodeName(r.Slice(at + 2, length)));
    at += 2 + length;
  }
  return names;
}

void ApplyColumnChunk(const Reader& r, std::size_t at, std::size_t end,
                      const std::vector<std::string>& names, const TextCodec& text,
                      TableDefinition& table) {
  if (!r.Has(at, 6)) return;
  // name_part is the whole name part's length, its 6 header bytes included; the entries start
  // right after it.
  const std::size_t name_part = r.U(at, 4);
  const std::size_t name_length = r.U(at + 4, 2);
  // A name part too short to hold its own name is rejected. For example, name_length 4 needs
  // name_part of at least 10.
  if (name_part < 6 + name_length || !r.Has(at + 6, name_length) || at + name_part > end) return;
  std::optional<std::size_t> column =
      table.FindColumn(text.DecodeName(r.Slice(at + 6, name_length)));
  // A block whose name matches no column of this definition is skipped.
  if (!column) return;
  for (std::size_t entry = at + name_part;
       r.Has(entry, kEntryHeader) && entry + kEntryHeader <= end;) {
    const std::size_t length = r.U(entry, 2);
    const std::size_t name_index = r.U(entry + 4, 2);
    const std::size_t value_length = r.U(entry + 6, 2);
    // An entry shorter than its header could stall the loop, and one claiming a value longer than
    // itself would overread, so this chunk stops there.
    if (length < kEntryHeader || entry + length > end || kEntryHeader + value_length > length)
      return;
    // Only the first value byte is read, and any nonzero byte means Yes. Name indexes beyond the
    // list are ignored.
    if (name_index < names.size() && value_length >= 1) {
      const bool yes = r.U(entry + kEntryHeader, 1) != 0;
      if (SameLetters(names[name_index], "AllowZeroLength"))
        table.columns[*column].allow_zero_length = yes;
      if (SameLetters(names[name_index], "Required")) table.columns[*column].required = yes;
    }
    entry += length;
  }
}

}  // namespace

void ApplyColumnProperties(std::span<const std::byte> blob, const TextCodec& text,
                           TableDefinition& table) {
  Reader r(blob);
  if (!r.Has(0, kPropertyMapMagicSize)) return;
  const std::uint32_t magic = r.U(0, 4);
  if (magic != 0x0032524D /* MR2 */ && magic != 0x00444B4B /* KKD */) return;
  std::vector<std::string> names;
  // A chunk shorter than its header, or running past the blob, stops all parsing. A later names
  // chunk replaces the earlier list.
  for (std::size_t at = kPropertyMapMagicSize; r.Has(at, kPropertyChunkHeaderSize);) {
    const std::size_t length = r.U(at, 4);
    const std::uint16_t type = static_cast<std::uint16_t>(r.U(at + 4, 2));
    if (length < kPropertyChunkHeaderSize || !r.Has(at, length)) return;
    const std::size_t end = at + length;
    if (type == kPropertyNamesChunk) names = ReadNames(r, at + kPropertyChunkHeaderSize, end, text);
    if (type == kPropertyBlockChunk)
      ApplyColumnChunk(r, at + kPropertyChunkHeaderSize, end, names, text, table);
    at = end;
  }
}

void ReadColumnProperties(Pager& pager, const TextCodec& text, TableDefinition& table) {
  TableDefinition objects = ReadTableDefinition(pager, text, kCatalogPage);
  std::optional<std::size_t> id = objects.FindColumn("Id");
  std::optional<std::size_t> properties = objects.FindColumn("LvProp");
  std::optional<std::size_t> type = objects.FindColumn("Type");
  // Type is optional; without it, any row whose Id matches is accepted.
  if (!id || !properties) return;
  std::optional<ByteView> row;
  PageRef keep;
  ScanRows(pager, objects, [&](RowPointer at, const ByteView& bytes) {
    // Only the first matching row is kept, and the rest of the scan does nothing.
    if (row) return;
    // Only the Id and Type fields are decoded here; the full LvProp is decoded once, after the
    // scan.
    std::vector<RawField> fields = SplitRecord(objects, pager.format(), bytes);
    auto field = [&](std::size_t c) {
      return DecodeField(objects.columns[c], fields[c], bytes, pager, text, at.page);
    };
    const auto id_value = field(*id);
    const auto* number = std::get_if<std::int32_t>(&id_value);
    // Compares the Id's low 24 bits with the definition page, so Id 0x01000010 matches a table on
    // page 16.
    if (!number || (static_cast<std::uint32_t>(*number) & kObjectIdPageMask) != table.page) return;
    if (type) {
      const auto kind = field(*type);
      // Matches only an int16 cell equal to 1; a null Type or another variant is rejected.
      if (kind != Value{std::int16_t{1}}) return;  // only a local table's row
    }
    // keep is declared outside the scan, so it lives on with row after the lambda returns.
    row = ResolveRow(pager, at, objects.page, keep);
  });
  if (!row) return;
  // Damaged properties do not keep the table from opening: it keeps the defaults.
  try {
    // The record is split again because the scan kept only the raw row, not its decoded fields.
    std::vector<RawField> fields = SplitRecord(objects, pager.format(), *row);
    Value blob = DecodeField(objects.columns[*properties], fields[*properties], *row, pager, text,
                             row->where().page);
    // Only an Ole value is applied. A null or differently typed LvProp leaves the defaults.
    if (const auto* ole = std::get_if<Ole>(&blob)) ApplyColumnProperties(ole->bytes, text, table);
  } catch (const platform::Failure&) {
  }
}

}  // namespace mdb
