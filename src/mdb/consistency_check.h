#pragma once
// A full consistency check of a database file, the way Access expects the
// file to be after every change:
//
// - Pages: every page is accounted for exactly once: the header (page 0), the
//   page of the global usage map (page 1), the free pages that map lists, and
//   for each table its definition chain, its data pages (owned-pages map), its
//   long-value pages (the owned-pages maps of its Memo/OLE columns), the pages
//   of each index B-tree (the index's own map) and the pages holding usage-map
//   rows or bitmaps. Several usage-map rows may share one page.
// - Rows: every row of every table decodes, long values included, and each
//   long value lies on pages its column owns; the definition's row count is
//   the number of live rows.
// - Indexes: every B-tree is well formed (parent entries equal the last entry
//   of their child, the leaf chain links the leaves in tree order both ways,
//   every page belongs to the table), its entries rise strictly, and they are
//   one-to-one with the live rows, each key the one the key encoder makes of
//   its row; a unique index holds no key twice.
// - Catalog: each local table's Id names a table-definition page, each
//   ParentId names a container, no two objects of one parent share a name,
//   and every table has its MSysACEs rows.
//
// What Access itself leaves and this check therefore accepts: the per-index
// count in the definition is an estimate Jet keeps (it may be above or below
// the index's keys); the row counts of system tables lag behind their rows;
// a column's free-space map and spare usage-map rows Jet reserves on its map
// pages. Pages that Access leaves behind after deletes until the file is
// compacted (owned by nothing, not listed as free) are reported.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mdb/database.h"

namespace mdb {

enum class FindingKind : std::uint8_t {
  kUnaccountedPage,    // no structure of the file claims the page
  kPageClaimedTwice,   // two structures claim one page
  kWrongPage,          // a structure lists a page of the wrong kind or owner
  kUnreadable,         // a structure cannot be read at all
  kRowUnreadable,      // a row does not decode
  kRowCount,           // the definition's row count differs from the live rows
  kLongValuePage,      // a long value lies on a page its column does not own
  kIndexTree,          // a B-tree's pages, links or parent entries are wrong
  kIndexOrder,         // index entries do not rise
  kIndexEntryMissing,  // a live row has no entry in an index
  kIndexEntryStray,    // an index entry points to no live row
  kIndexKey,           // an entry's key differs from the key of its row
  kIndexDuplicate,     // a unique index holds one key twice
  kCatalogId,          // a table's Id names no table-definition page
  kCatalogParent,      // a ParentId names no container
  kCatalogName,        // two objects of one parent share a name
  kMissingAces,        // a table has no MSysACEs rows
};

struct Finding {
  FindingKind kind = FindingKind::kUnreadable;
  std::string object;      // the table, or "database" for file-wide structures
  std::uint32_t page = 0;  // where the fault lies (or the table's definition)
  std::string problem;     // what is wrong, in words

  bool operator==(const Finding&) const = default;
};

// A short name of a kind ("unaccounted page", "index key", ...).
std::string_view FindingKindName(FindingKind kind);

// Every inconsistency found, in the order: catalog, tables (catalog order),
// page accounting. Damage the readers throw on is reported as a finding of
// the structure it was found in, so the check runs to the end.
std::vector<Finding> CheckDatabase(Database& db);

}  // namespace mdb
