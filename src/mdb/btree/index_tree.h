#pragma once
// Changing an index B-tree as Jet keeps it. Leaf pages hold the entries in
// order and are chained both ways from the first to the last. An
// intermediate page lists its children in order: every child but the last
// by an entry equal to the child's greatest entry (key, row pointer) plus
// the child page, the last one only as the page's tail; a page with one
// child lists it by an entry and has no tail. Intermediate pages are chained
// only to siblings under the same parent.
//
// A full page is split: its lower entries move to a new page put before it,
// so that the parent keeps its entry for the old page and only gains one
// for the new page. A full root moves its content to a new page below it,
// so that the root page number (kept by the table definition) stays. Pages
// left empty are given back; the root is then an empty leaf again.
// New pages are recorded in the index's usage map, released ones taken out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"
#include "mdb/pages/index_node.h"

namespace mdb {

struct IndexTreeLocation {
  std::uint32_t root = 0;
  std::uint32_t table_page = 0;  // the table definition the pages belong to
  RowPointer usage_map;          // lists the tree's pages; page 0 for none
};

class IndexTree {
 public:
  IndexTree(Pager& pager, IndexTreeLocation location);

  // True when some entry has exactly this key.
  bool ContainsKey(std::span<const std::byte> key);
  // Adds the entry; false (and no change) when the very same entry is there.
  bool Insert(const IndexEntry& entry);
  // Removes the entry (key and row); false when there is none.
  bool Remove(const IndexEntry& entry);

  // One child of an intermediate page (defined where the tree is changed).
  struct Child;

 private:
  IndexNode Load(std::uint32_t page, std::uint32_t referrer);
  void Store(IndexNode& node);
  std::uint32_t NewPage();
  void FreePage(std::uint32_t page);
  void SetPrev(std::uint32_t page, std::uint32_t prev);
  void SetNext(std::uint32_t page, std::uint32_t next);
  void Unlink(const IndexNode& node);
  IndexEntry GreatestEntry(std::uint32_t page, std::uint32_t referrer, int depth);

  std::optional<Child> InsertInto(std::uint32_t page, std::uint32_t referrer,
                                  const IndexEntry& entry, int depth, bool& inserted);
  std::optional<Child> RemoveFrom(std::uint32_t page, std::uint32_t referrer,
                                  const IndexEntry& entry, int depth, bool& removed, bool& emptied);
  std::optional<Child> StoreLeaf(IndexNode& leaf);
  std::optional<Child> StoreChildren(IndexNode& node, std::vector<Child>& children,
                                     bool children_are_leaves, int depth);
  void WriteChildren(IndexNode& node, std::vector<Child> children, int depth);
  void GrowRoot(const Child& lower_half);

  Pager& pager_;
  IndexTreeLocation location_;
};

}  // namespace mdb
