/*
 * Builds and edits property-map blobs. Each blob holds a format magic, a names chunk listing
 * property names, and blocks. A block names a column, or the object itself by an empty name, and
 * is followed by entries that point into the names by index. NewTableProperties writes a fresh map
 * with Yes entries for each column's AllowZeroLength and Required. RenamePropertyBlock,
 * RemovePropertyBlock and AddColumnProperties each return an edited copy of an existing blob, or
 * nullopt when it cannot be parsed or the edit does not apply. All parsing goes through ChunksOf,
 * which checks the magic for the file's format and then walks the chunk lengths.
 */
#include "mdb/schema/property_map.h"

#include <algorithm>
#include <string>

#include "mdb/base/little_endian.h"
#include "mdb/schema/property_map_layout.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/text/letter_case.h"
#include "mdb/text/name_encoding.h"
#include "mdb/text/text_codec.h"
#include "platform/windows1252.h"

namespace mdb {
namespace {

constexpr std::size_t kNamePartHeader = 6;  // length of the name part, name length

// Little-endian; the caller must ensure at + 1 is within the span.
std::uint16_t LoadU16(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::uint16_t>(std::uint16_t(b[at]) | (std::uint16_t(b[at + 1]) << 8));
}

bool IsPropertyMap(std::span<const std::byte> blob, const Format& format) {
  if (blob.size() < kPropertyMapMagicSize) return false;
  // The expected magic follows the file's format, so a blob with the other format's magic is not
  // treated as a map.
  const std::string_view magic =
      format.jet4() ? std::string_view("MR2\0", 4) : std::string_view("KKD\0", 4);
  return std::equal(magic.begin(), magic.end(), blob.begin(),
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

std::string DecodeBlockName(std::span<const std::byte> bytes, const Format& format) {
  // Jet 4 names are UTF-16LE and older names are Windows-1252 bytes; both are returned as UTF-8.
  if (format.jet4()) return Utf16LeToUtf8(bytes);
  return platform::Windows1252ToUtf8(
      std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Entries written here carry this DDL flag, the Yes/No type and a one-byte Yes value.
constexpr std::uint8_t kDdl = 0x01;
constexpr std::uint8_t kYesNoType = 0x01;
constexpr std::uint8_t kYes = 0x01;

// A chunk: its length (header included), type and body.
void AppendChunk(std::vector<std::byte>& out, std::uint16_t type,
                 const std::vector<std::byte>& body) {
  AppendU32(out, static_cast<std::uint32_t>(kPropertyChunkHeaderSize + body.size()));
  AppendU16(out, type);
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::byte> NamePart(const Format& format, std::string_view name) {
  const std::vector<std::byte> encoded = EncodeName(format, name);
  std::vector<std::byte> part;
  // The stored length counts the 6 header bytes, so a 4-byte encoded name gives 10.
  AppendU32(part, static_cast<std::uint32_t>(kNamePartHeader + encoded.size()));
  AppendU16(part, static_cast<std::uint16_t>(encoded.size()));
  part.insert(part.end(), encoded.begin(), encoded.end());
  return part;
}

// The position of a property name in the names chunk; a name not listed yet
// is added at the end.
template <typename Name>
std::uint16_t NameIndex(std::vector<Name>& names, std::string_view name) {
  // Matching here is exact and case-sensitive, unlike block-name lookup. The template accepts
  // string_view lists for new maps and decoded std::string lists when extending one.
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) it = names.insert(it, Name(name));
  return static_cast<std::uint16_t>(it - names.begin());
}

// A Yes/No property entry: length, DDL flag, type, name index, value length
// and value.
void AppendYes(std::vector<std::byte>& block, std::uint16_t name_index) {
  // 9 is the 8 header bytes plus the single value byte.
  AppendU16(block, 9);
  AppendU8(block, kDdl);
  AppendU8(block, kYesNoType);
  AppendU16(block, name_index);
  AppendU16(block, 1);
  AppendU8(block, kYes);
}

// A property block of a column (or of the object itself, name empty): where
// its chunk starts, its length, where its body and its name lie.
struct NamedBlock {
  std::size_t at = 0;
  // The whole chunk length, header included, so at + length is where the next chunk starts.
  std::uint32_t length = 0;
  std::size_t body = 0;
  std::size_t name_at = 0;
  std::size_t name_size = 0;
};

// The chunks of a property map in order, each as (start, length, type);
// nullopt when the blob is no map; the list ends before a chunk whose
// length does not fit.
struct Chunk {
  std::size_t at = 0;
  std::uint32_t length = 0;
  std::uint16_t type = 0;
};

std::optional<std::vector<Chunk>> ChunksOf(std::span<const std::byte> blob, const Format& format) {
  if (!IsPropertyMap(blob, format)) return std::nullopt;
  std::vector<Chunk> chunks;
  // The loop ends when fewer bytes than a chunk header remain.
  for (std::size_t at = kPropertyMapMagicSize; at + kPropertyChunkHeaderSize <= blob.size();) {
    const std::uint32_t length = LoadU32(blob, at);
    // A length below the header size could never advance, and one past the blob's end cannot be
    // read, so listing stops. The chunks already found are still returned.
    if (length < kPropertyChunkHeaderSize || length > blob.size() - at) break;
    chunks.push_back({at, length, LoadU16(blob, at + 4)});
    at += length;
  }
  return chunks;
}

// The block named `name` (letter case ignored); nullopt when there is none
// or the blob's lengths do not fit.
std::optional<NamedBlock> FindNamedBlock(std::span<const std::byte> blob, const Format& format,
                                         std::string_view name) {
  const std::optional<std::vector<Chunk>> chunks = ChunksOf(blob, format);
  if (!chunks) return std::nullopt;
  for (const Chunk& chunk : *chunks) {
    // Every chunk other than the names chunk is searched, whatever its type, provided it can hold
    // a name part.
    if (chunk.type == kPropertyNamesChunk ||
        chunk.length < kPropertyChunkHeaderSize + kNamePartHeader) {
      continue;
    }
    const std::size_t body = chunk.at + kPropertyChunkHeaderSize;
    const std::uint32_t part = LoadU32(blob, body);
    const std::uint16_t name_length = LoadU16(blob, body + 4);
    // The name part must be exactly its header plus the name and must fit in the body. For
    // example, name_length 8 requires part 14.
    if (part != kNamePartHeader + name_length || part > chunk.length - kPropertyChunkHeaderSize) {
      continue;
    }
    const auto stored = blob.subspan(body + kNamePartHeader, name_length);
    // The first block whose decoded name matches is returned; later duplicates are never seen.
    if (SameLetters(DecodeBlockName(stored, format), name)) {
      return NamedBlock{chunk.at, chunk.length, body, body + kNamePartHeader, name_length};
    }
  }
  return std::nullopt;
}

// The names chunk and the names it lists.
struct NamesChunk {
  std::size_t at = 0;
  std::uint32_t length = 0;
  std::vector<std::string> names;
};

std::optional<NamesChunk> FindNamesChunk(std::span<const std::byte> blob, const Format& format) {
  const std::optional<std::vector<Chunk>> chunks = ChunksOf(blob, format);
  if (!chunks) return std::nullopt;
  for (const Chunk& chunk : *chunks) {
    if (chunk.type != kPropertyNamesChunk) continue;
    NamesChunk out{chunk.at, chunk.length, {}};
    const std::size_t end = chunk.at + chunk.length;
    // Only the first names chunk is read. Unlike ChunksOf, a single entry that does not fit
    // invalidates the whole result.
    for (std::size_t at = chunk.at + kPropertyChunkHeaderSize; at < end;) {
      if (end - at < 2) return std::nullopt;
      const std::uint16_t size = LoadU16(blob, at);
      if (size > end - at - 2) return std::nullopt;
      out.names.push_back(DecodeBlockName(blob.subspan(at + 2, size), format));
      at += 2u + size;
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::byte> NewTableProperties(const TableDesign& design, const Format& format) {
  std::vector<std::string_view> names;
  std::vector<std::vector<std::byte>> blocks;
  for (const ColumnDesign& c : design.columns) {
    // Columns with neither rule get no block. When no column has one, the result is empty and no
    // blob is stored.
    if (!c.required && !c.allow_zero_length) continue;
    std::vector<std::byte> block = NamePart(format, c.name);
    // Names get their index in the order they are first used. A table whose only rule is Required
    // therefore lists Required at index 0.
    if (c.allow_zero_length) AppendYes(block, NameIndex(names, "AllowZeroLength"));
    if (c.required) AppendYes(block, NameIndex(names, "Required"));
    blocks.push_back(std::move(block));
  }
  if (blocks.empty()) return {};

  std::vector<std::byte> out;
  const std::string_view magic =
      format.jet4() ? std::string_view("MR2\0", 4) : std::string_view("KKD\0", 4);
  for (char c : magic) out.push_back(static_cast<std::byte>(c));
  std::vector<std::byte> names_chunk;
  for (std::string_view name : names) {
    const std::vector<std::byte> encoded = EncodeName(format, name);
    AppendU16(names_chunk, static_cast<std::uint16_t>(encoded.size()));
    names_chunk.insert(names_chunk.end(), encoded.begin(), encoded.end());
  }
  // The names chunk is written before any block, so readers already hold the names when an entry's
  // index is resolved.
  AppendChunk(out, kPropertyNamesChunk, names_chunk);
  for (const std::vector<std::byte>& block : blocks) AppendChunk(out, kPropertyBlockChunk, block);
  return out;
}

std::optional<std::vector<std::byte>> RenamePropertyBlock(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          std::string_view from,
                                                          std::string_view to) {
  const std::optional<NamedBlock> block = FindNamedBlock(blob, format, from);
  if (!block) return std::nullopt;
  const std::vector<std::byte> new_name = EncodeName(format, to);
  // Copies the blob up to the old name, splices in the new name, then copies the rest. Header
  // offsets before name_at are unchanged, so they are patched in place below.
  std::vector<std::byte> out(blob.begin(),
                             blob.begin() + static_cast<std::ptrdiff_t>(block->name_at));
  out.insert(out.end(), new_name.begin(), new_name.end());
  out.insert(out.end(),
             blob.begin() + static_cast<std::ptrdiff_t>(block->name_at + block->name_size),
             blob.end());
  // The chunk length changes by the size difference. For example, a 30-byte chunk whose 4-byte
  // name becomes 10 bytes grows to 36.
  StoreU32(out, block->at,
           static_cast<std::uint32_t>(block->length + new_name.size() - block->name_size));
  // The name part's own length and its name length are both rewritten to fit the new name.
  StoreU32(out, block->body, static_cast<std::uint32_t>(kNamePartHeader + new_name.size()));
  StoreU16(out, block->body + 4, static_cast<std::uint16_t>(new_name.size()));
  return out;
}

std::optional<std::vector<std::byte>> RemovePropertyBlock(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          std::string_view name) {
  const std::optional<NamedBlock> block = FindNamedBlock(blob, format, name);
  if (!block) return std::nullopt;
  // The whole chunk is cut out. The names chunk is left as is, so names used only by the removed
  // block stay listed.
  std::vector<std::byte> out(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(block->at));
  out.insert(out.end(), blob.begin() + static_cast<std::ptrdiff_t>(block->at + block->length),
             blob.end());
  return out;
}

std::optional<std::vector<std::byte>> AddColumnProperties(std::span<const std::byte> blob,
                                                          const Format& format,
                                                          const ColumnDesign& column) {
  // With no rule to store, nullopt signals that the blob is unchanged.
  if (!column.required && !column.allow_zero_length) return std::nullopt;
  // An empty blob becomes a fresh map holding only this column's block.
  if (blob.empty()) {
    TableDesign alone;
    alone.columns = {column};
    return NewTableProperties(alone, format);
  }
  const std::optional<NamesChunk> chunk = FindNamesChunk(blob, format);
  // A non-empty blob without a readable names chunk is not extended.
  if (!chunk) return std::nullopt;
  std::vector<std::string> names = chunk->names;
  std::vector<std::byte> block = NamePart(format, column.name);
  // Names already listed keep their index, and new ones are numbered after the existing ones.
  if (column.allow_zero_length) AppendYes(block, NameIndex(names, "AllowZeroLength"));
  if (column.required) AppendYes(block, NameIndex(names, "Required"));

  std::vector<std::byte> added;
  // Only names added by this call are encoded. They go at the end of the names chunk, so existing
  // indexes stay valid.
  for (std::size_t i = chunk->names.size(); i < names.size(); ++i) {
    const std::vector<std::byte> encoded = EncodeName(format, names[i]);
    AppendU16(added, static_cast<std::uint16_t>(encoded.size()));
    added.insert(added.end(), encoded.begin(), encoded.end());
  }
  const std::size_t end = chunk->at + chunk->length;
  // Later chunks shift by the added bytes. They are found by walking lengths, so their positions
  // need no patching.
  std::vector<std::byte> out(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(end));
  out.insert(out.end(), added.begin(), added.end());
  out.insert(out.end(), blob.begin() + static_cast<std::ptrdiff_t>(end), blob.end());
  // The names chunk's stored length grows by exactly the bytes inserted.
  StoreU32(out, chunk->at, static_cast<std::uint32_t>(chunk->length + added.size()));
  // The new block becomes the last chunk of the map.
  AppendChunk(out, kPropertyBlockChunk, block);
  return out;
}

}  // namespace mdb
