#pragma once
// Packing one index page, the inverse of ParseIndexNode: the page kind, the
// owning table, the prev/next/tail links, the shared prefix length, the
// bitmap whose set bits mark where each entry ends, and the entries (every
// one after the first without the shared prefix). Bytes after the last
// entry are zero; the free-space field counts them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/pages/index_node.h"

namespace mdb {

// An entry as stored (before prefix sharing): the key, the row pointer (page
// big-endian in three bytes, then the row) and, on intermediate pages, the
// big-endian child page.
std::vector<std::byte> StoredEntryBytes(const IndexEntry& entry, bool leaf);

// The bytes an index page has for its entries.
std::size_t IndexEntryCapacity(const Format& format);

// The bytes the node's entries take with node.prefix_length shared.
std::size_t IndexEntryBytes(const IndexNode& node);

// The longest prefix the keys of the node's first and last entries share,
// as long as the format can record (0 for fewer than two entries, and for
// a Jet 3 intermediate page, as Access writes them). Every key between them
// shares it too, as entries rise.
std::uint16_t SharedKeyPrefix(const IndexNode& node, const Format& format);

// Writes the node onto `page` (one whole page). A prefix longer than the
// entries share, or entries that do not fit, are refused (5).
void PackIndexNode(const IndexNode& node, const Format& format, std::span<std::byte> page);

}  // namespace mdb
