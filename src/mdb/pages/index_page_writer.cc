/*
 * Turns an IndexNode back into page bytes, the reverse of ParseIndexNode. StoredEntryBytes builds
 * each entry as it sits on disk. PackIndexNode zeroes the page, writes the header fields and
 * copies the entries one after another. It leaves out node.prefix_length bytes from every entry
 * but the first and sets the mask bit at each entry's end. CheckPrefix, run on the first entry,
 * makes sure every entry really begins with the bytes that are dropped. SharedKeyPrefix and
 * IndexEntryBytes let a caller pick a prefix and test the fit before packing, and
 * IndexEntryCapacity bounds the space.
 */
#include "mdb/pages/index_page_writer.h"

#include <algorithm>
#include <string>

#include "mdb/base/big_endian.h"
#include "mdb/base/errors.h"
#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/page_header.h"

namespace mdb {

namespace {

// Access writes 1 into the byte after the kind, and 1 into the byte after
// the prefix length of intermediate pages (0 on leaves).
constexpr std::size_t kMarkerOffset = 1;
constexpr std::uint8_t kMarker = 0x01;
constexpr std::uint8_t kIntermediateFlag = 0x01;

[[noreturn]] void Refuse(const IndexNode& node, const std::string& what) {
  ThrowFailure(platform::err::kInvalidArgument,
               "Index page " + std::to_string(node.page) + " cannot be written: " + what + ".");
}

// Counts the leading bytes that are equal; for example, 41 42 43 and 41 42 58 share 2.
std::size_t CommonLength(std::span<const std::byte> a, std::span<const std::byte> b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

std::size_t PrefixLimit(const Format& format) {
  // The largest value the header's prefix-length field can hold at its width of one or two bytes.
  return format.index_prefix_length_size == 1 ? 0xFF : 0xFFFF;
}

// Refuses a prefix that some entry does not start with.
void CheckPrefix(const IndexNode& node, std::span<const std::byte> first_stored) {
  if (node.prefix_length == 0) return;
  if (node.prefix_length > first_stored.size()) Refuse(node, "the shared prefix is too long");
  const auto prefix = first_stored.first(node.prefix_length);
  for (const IndexEntry& entry : node.entries) {
    // The test uses the stored bytes, pointers included, because those are the bytes the page
    // leaves out.
    const std::vector<std::byte> stored = StoredEntryBytes(entry, node.leaf);
    if (stored.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), stored.begin()))
      Refuse(node, "an entry does not share the page's prefix");
  }
}

}  // namespace

std::vector<std::byte> StoredEntryBytes(const IndexEntry& entry, bool leaf) {
  std::vector<std::byte> out(entry.key);
  // The page number gets three bytes and the row one byte, so larger values have no encoding.
  if (entry.row.page > 0xFFFFFF || entry.row.row > 0xFF)
    ThrowFailure(platform::err::kOverflow, "A row pointer does not fit an index entry.");
  AppendBigEndian(out, entry.row.page, 3);
  out.push_back(static_cast<std::byte>(entry.row.row));
  if (!leaf) AppendBigEndian(out, entry.child, 4);
  return out;
}

std::size_t IndexEntryCapacity(const Format& format) {
  // The entry area is bounded by the rest of the page and by the mask. An end offset must have a
  // bit of its own, so the largest end is mask_length*8-1.
  return std::min<std::size_t>(format.page_size - format.index_first_entry(),
                               format.index_entry_mask_length * 8 - 1);
}

std::size_t IndexEntryBytes(const IndexNode& node) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < node.entries.size(); ++i) {
    // Pointer bytes are 4 on a leaf (a three-byte page and a one-byte row) and 8 on an
    // intermediate page, which adds the four-byte child.
    total += node.entries[i].key.size() + (node.leaf ? 4 : 8);
    // Every entry after the first is counted without the prefix; here the cut is capped at the key
    // length.
    if (i > 0) total -= std::min<std::size_t>(node.prefix_length, node.entries[i].key.size());
  }
  return total;
}

std::uint16_t SharedKeyPrefix(const IndexNode& node, const Format& format) {
  if (node.entries.size() < 2) return 0;
  // Access shares no prefix on the intermediate pages of a Jet 3 file, and
  // readers that follow its layout read their entries whole.
  if (!format.jet4() && !node.leaf) return 0;
  // Entries rise, so whatever the first and last keys share, every key between them shares too.
  // For example, keys 41 42 43 and 41 42 58 give 2.
  const std::size_t common = CommonLength(node.entries.front().key, node.entries.back().key);
  return static_cast<std::uint16_t>(std::min(common, PrefixLimit(format)));
}

void PackIndexNode(const IndexNode& node, const Format& format, std::span<std::byte> page) {
  if (page.size() != format.page_size) Refuse(node, "the buffer is not one page");
  if (node.prefix_length > PrefixLimit(format)) Refuse(node, "the shared prefix is too long");
  // Zeroing first leaves the mask and every byte after the last entry at zero, so only the bits
  // set below mark entries.
  std::fill(page.begin(), page.end(), std::byte{0});
  StoreU8(page, 0,
          static_cast<std::uint8_t>(node.leaf ? PageKind::kIndexLeaf : PageKind::kIndexNode));
  StoreU8(page, kMarkerOffset, kMarker);
  StoreU32(page, kOwnerOffset, node.table_page);
  StoreU32(page, format.index_prev_page, node.prev);
  StoreU32(page, format.index_next_page, node.next);
  StoreU32(page, format.index_tail_page, node.tail);
  if (format.index_prefix_length_size == 1)
    StoreU8(page, format.index_prefix_length, node.prefix_length);
  else
    StoreU16(page, format.index_prefix_length, node.prefix_length);
  // The flag byte follows the prefix-length field directly, so its offset depends on that field's
  // width.
  StoreU8(page, format.index_prefix_length + format.index_prefix_length_size,
          node.leaf ? 0 : kIntermediateFlag);

  const std::size_t capacity = IndexEntryCapacity(format);
  const std::size_t first = format.index_first_entry();
  std::size_t end = 0;
  for (std::size_t i = 0; i < node.entries.size(); ++i) {
    const std::vector<std::byte> stored = StoredEntryBytes(node.entries[i], node.leaf);
    // The first entry is written whole, so its stored bytes are the prefix that every other entry
    // is checked against.
    if (i == 0) CheckPrefix(node, stored);
    const std::size_t skip = i == 0 ? 0 : node.prefix_length;
    const std::size_t length = stored.size() - skip;
    // An entry that shrinks to nothing would add no new end bit. For example, with prefix 3, a
    // 7-byte stored entry takes 4 bytes and must still end within the capacity.
    if (length == 0 || end + length > capacity) Refuse(node, "the entries do not fit the page");
    std::copy(stored.begin() + static_cast<std::ptrdiff_t>(skip), stored.end(),
              page.begin() + static_cast<std::ptrdiff_t>(first + end));
    end += length;
    // The bit marks the exclusive end offset; end 13 sets bit 5 of mask byte 1.
    page[format.index_entry_mask + end / 8] |= static_cast<std::byte>(1u << (end % 8));
  }
  // The free space is whatever the page holds after the first-entry offset and the bytes used.
  StoreU16(page, kFreeSpaceOffset, static_cast<std::uint32_t>(format.page_size - first - end));
}

}  // namespace mdb
