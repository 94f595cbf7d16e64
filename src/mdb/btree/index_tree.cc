/*
 * Changes an index B-tree in place. Insert and Remove recurse from the root, using Route to choose
 * a child, and change the leaf. Going back up, a page may return a Child for a new lower sibling
 * split off from it. Each parent then updates that child's bound and rebuilds its own child list
 * with StoreChildren, which splits the page when the packed entries exceed its capacity. A split
 * reaching the root goes to GrowRoot, which keeps the root's page number. Pages are taken from and
 * returned to the pager's free pages and, when one is set, the index's usage map.
 */
#include "mdb/btree/index_tree.h"

#include <algorithm>
#include <array>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/index_page_writer.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/usage_map.h"

namespace mdb {

namespace {

// Deeper than any tree of 2^24 pages could be; a deeper descent is a loop.

std::array<std::byte, 4> RowBytes(RowPointer row) {
  // The row pointer in the order it sorts after the key: the page number big-endian in three
  // bytes, then the row number.
  return {static_cast<std::byte>(row.page >> 16), static_cast<std::byte>(row.page >> 8),
          static_cast<std::byte>(row.page), static_cast<std::byte>(row.row)};
}

// Entries sort as their stored bytes: the key, then the row pointer.
int Compare(const IndexEntry& a, const IndexEntry& b) {
  const auto ra = RowBytes(a.row), rb = RowBytes(b.row);
  const std::size_t na = a.key.size() + 4, nb = b.key.size() + 4;
  for (std::size_t i = 0; i < std::min(na, nb); ++i) {
    const std::byte x = i < a.key.size() ? a.key[i] : ra[i - a.key.size()];
    const std::byte y = i < b.key.size() ? b.key[i] : rb[i - b.key.size()];
    if (x != y) return x < y ? -1 : 1;
  }
  // When one entry's bytes are a prefix of the other's, the shorter entry sorts first.
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool Less(const IndexEntry& a, const IndexEntry& b) {
  return Compare(a, b) < 0;
}

IndexEntry LeafEntry(const IndexEntry& entry) {
  // Drops the child page, so the entry can serve as a leaf entry or as a bound.
  return IndexEntry{entry.key, entry.row, 0};
}

std::size_t StoredSize(const IndexEntry& entry, bool leaf) {
  // A leaf entry adds the four row-pointer bytes to the key; an intermediate entry adds four more.
  return entry.key.size() + (leaf ? 4 : 8);
}

// Where to cut entries of these stored sizes into two halves of about the
// same size (each half keeps at least one).
std::size_t HalfPoint(const std::vector<std::size_t>& sizes) {
  // A page holding a single entry cannot be cut in two, so that entry is refused as too long.
  if (sizes.size() < 2)
    ThrowFailure(platform::err::kInvalidArgument, "An index entry is too long for an index page.");
  std::size_t total = 0;
  for (std::size_t s : sizes) total += s;
  std::size_t sum = 0, cut = 0;
  while (cut + 1 < sizes.size() && (sum + sizes[cut]) * 2 <= total) sum += sizes[cut++];
  return std::clamp<std::size_t>(cut, 1, sizes.size() - 1);
}

}  // namespace

// One child of an intermediate page: its greatest entry (none for a tail
// whose greatest entry is not stored here) and its page.
struct IndexTree::Child {
  // Empty for a tail child, whose greatest entry is not stored on the parent.
  std::optional<IndexEntry> bound;
  std::uint32_t page = 0;
};

namespace {

std::vector<IndexTree::Child> ChildrenOf(const IndexNode& node);

}  // namespace

IndexTree::IndexTree(Pager& pager, IndexTreeLocation location)
    : pager_(pager), location_(location) {}

IndexNode IndexTree::Load(std::uint32_t page, std::uint32_t referrer) {
  const Where where{pager_.file_name(), referrer};
  // Page 0 is the header, so a zero link here is damage, not an empty tree.
  if (page == 0) ThrowCorrupt(where, "an index points to the database header page");
  const PageRef buffer = pager_.Read(page, referrer);
  IndexNode node = ParseIndexNode(pager_.View(buffer, page), pager_.format());
  if (node.table_page != location_.table_page)
    ThrowCorrupt(Where{pager_.file_name(), page}, "the index page belongs to another table");
  return node;
}

void IndexTree::Store(IndexNode& node) {
  // The shared key prefix is recomputed on every store, since any change to the entries can alter
  // it.
  node.prefix_length = SharedKeyPrefix(node, pager_.format());
  PackIndexNode(node, pager_.format(), pager_.Modify(node.page));
}

std::uint32_t IndexTree::NewPage() {
  const std::uint32_t page = AllocatePage(pager_);
  // A page joins the index's usage map when the index has one; FreePage removes it from that map
  // before releasing it.
  if (location_.usage_map.page != 0) AddToUsageMap(pager_, location_.usage_map, page);
  return page;
}

void IndexTree::FreePage(std::uint32_t page) {
  if (location_.usage_map.page != 0) RemoveFromUsageMap(pager_, location_.usage_map, page);
  ReleasePage(pager_, page);
}

void IndexTree::SetPrev(std::uint32_t page, std::uint32_t prev) {
  IndexNode node = Load(page, page);
  node.prev = prev;
  Store(node);
}

void IndexTree::SetNext(std::uint32_t page, std::uint32_t next) {
  IndexNode node = Load(page, page);
  node.next = next;
  Store(node);
}

void IndexTree::Unlink(const IndexNode& node) {
  // Joins the neighbours of a page that is about to be freed, so the chain skips that page.
  if (node.prev != 0) SetNext(node.prev, node.next);
  if (node.next != 0) SetPrev(node.next, node.prev);
}

IndexEntry IndexTree::GreatestEntry(std::uint32_t page, std::uint32_t referrer, int depth) {
  if (depth > kMaxIndexDepth)
    ThrowCorrupt(Where{pager_.file_name(), page}, "the index tree is deeper than any real one");
  const IndexNode node = Load(page, referrer);
  // An intermediate page's greatest entry lies under its tail, so the search follows tails down to
  // a leaf.
  if (node.tail != 0 && !node.leaf) return GreatestEntry(node.tail, page, depth + 1);
  if (node.entries.empty()) ThrowCorrupt(Where{pager_.file_name(), page}, "an index page is empty");
  return LeafEntry(node.entries.back());
}

namespace {

std::vector<IndexTree::Child> ChildrenOf(const IndexNode& node) {
  std::vector<IndexTree::Child> children;
  for (const IndexEntry& entry : node.entries)
    children.push_back(IndexTree::Child{LeafEntry(entry), entry.child});
  // The tail comes last, with no bound, matching its place above every listed entry.
  if (node.tail != 0) children.push_back(IndexTree::Child{std::nullopt, node.tail});
  return children;
}

// The child whose range holds the entry: the first whose greatest entry is
// not below it, else the last.
std::size_t Route(const std::vector<IndexTree::Child>& children, const IndexEntry& entry) {
  // The last child takes everything above the earlier bounds, so it is never compared. With bounds
  // 10 and 20 and a tail, entry 15 goes to the second child and 25 goes to the tail.
  for (std::size_t i = 0; i + 1 < children.size(); ++i)
    if (children[i].bound && Compare(entry, *children[i].bound) <= 0) return i;
  return children.size() - 1;
}

}  // namespace

// Lists the children on the page: one child as an entry, several as entries
// for all but the last, which becomes the tail.
void IndexTree::WriteChildren(IndexNode& node, std::vector<Child> children, int depth) {
  node.leaf = false;
  node.entries.clear();
  // A single child is written as a listed entry with no tail. With several children, the last one
  // becomes the tail and its bound is not stored.
  node.tail = children.size() > 1 ? children.back().page : 0;
  const std::size_t listed = children.size() > 1 ? children.size() - 1 : children.size();
  for (std::size_t i = 0; i < listed; ++i) {
    // A child without a bound was a tail before and is now listed, so its bound is read from its
    // subtree.
    if (!children[i].bound)
      children[i].bound = GreatestEntry(children[i].page, node.page, depth + 1);
    node.entries.push_back(
        IndexEntry{children[i].bound->key, children[i].bound->row, children[i].page});
  }
}

std::optional<IndexTree::Child> IndexTree::StoreLeaf(IndexNode& leaf) {
  leaf.prefix_length = SharedKeyPrefix(leaf, pager_.format());
  if (IndexEntryBytes(leaf) <= IndexEntryCapacity(pager_.format())) {
    Store(leaf);
    return std::nullopt;
  }
  std::vector<std::size_t> sizes;
  for (const IndexEntry& e : leaf.entries) sizes.push_back(StoredSize(e, true));
  const auto cut = static_cast<std::ptrdiff_t>(HalfPoint(sizes));

  IndexNode lower;
  lower.page = NewPage();
  lower.leaf = true;
  lower.table_page = location_.table_page;
  // The new page takes the lower half and goes before the old one in the chain. The old page
  // number keeps the upper entries, so the parent's bound for it stays its greatest entry.
  lower.prev = leaf.prev;
  lower.next = leaf.page;
  lower.entries.assign(leaf.entries.begin(), leaf.entries.begin() + cut);
  leaf.entries.erase(leaf.entries.begin(), leaf.entries.begin() + cut);
  if (leaf.prev != 0) SetNext(leaf.prev, lower.page);
  leaf.prev = lower.page;
  Store(lower);
  Store(leaf);
  // The caller inserts this Child just before the child that split.
  return Child{LeafEntry(lower.entries.back()), lower.page};
}

std::optional<IndexTree::Child> IndexTree::StoreChildren(IndexNode& node,
                                                         std::vector<Child>& children,
                                                         bool children_are_leaves, int depth) {
  WriteChildren(node, children, depth);
  node.prefix_length = SharedKeyPrefix(node, pager_.format());
  if (IndexEntryBytes(node) <= IndexEntryCapacity(pager_.format())) {
    Store(node);
    return std::nullopt;
  }
  std::vector<std::size_t> sizes;
  // The tail child counts as size 0, since it is not stored as an entry.
  for (const Child& c : children) sizes.push_back(c.bound ? StoredSize(*c.bound, false) : 0);
  const std::size_t cut = HalfPoint(sizes);
  const std::vector<Child> low(children.begin(),
                               children.begin() + static_cast<std::ptrdiff_t>(cut));
  const std::vector<Child> high(children.begin() + static_cast<std::ptrdiff_t>(cut),
                                children.end());

  IndexNode lower;
  lower.page = NewPage();
  lower.table_page = location_.table_page;
  lower.prev = node.prev;
  lower.next = node.page;
  if (node.prev != 0) SetNext(node.prev, lower.page);
  node.prev = lower.page;
  // Intermediate pages are chained only under one parent.
  if (!children_are_leaves) {
    // The last child of the lower half and the first child of the upper half now have different
    // parents, so the link between them is cut.
    SetNext(low.back().page, 0);
    SetPrev(high.front().page, 0);
  }
  WriteChildren(lower, low, depth);
  WriteChildren(node, high, depth);
  Store(lower);
  Store(node);
  IndexEntry bound =
      low.back().bound ? *low.back().bound : GreatestEntry(low.back().page, lower.page, depth + 1);
  return Child{std::move(bound), lower.page};
}

void IndexTree::GrowRoot(const Child& lower_half) {
  // The table definition records the root's page number, so the root keeps it. The root's current
  // content moves to a new page as the upper half, and the root becomes an intermediate page over
  // the two halves.
  IndexNode moved = Load(location_.root, location_.table_page);
  IndexNode root = moved;
  moved.page = NewPage();
  moved.next = 0;
  // The lower half was chained before the old root page; it now points at the moved copy instead.
  SetNext(lower_half.page, moved.page);
  Store(moved);
  root.prev = root.next = 0;
  WriteChildren(root, {lower_half, Child{std::nullopt, moved.page}}, 0);
  Store(root);
}

std::optional<IndexTree::Child> IndexTree::InsertInto(std::uint32_t page, std::uint32_t referrer,
                                                      const IndexEntry& entry, int depth,
                                                      bool& inserted) {
  if (depth > kMaxIndexDepth)
    ThrowCorrupt(Where{pager_.file_name(), page}, "the index tree is deeper than any real one");
  IndexNode node = Load(page, referrer);
  if (node.leaf) {
    // Leaf entries stay sorted by Compare. An entry with the same key and row pointer already
    // present is not added again, and inserted stays false.
    const auto at = std::lower_bound(node.entries.begin(), node.entries.end(), entry, Less);
    inserted = at == node.entries.end() || Compare(*at, entry) != 0;
    if (!inserted) return std::nullopt;
    node.entries.insert(at, LeafEntry(entry));
    return StoreLeaf(node);
  }
  std::vector<Child> children = ChildrenOf(node);
  if (children.empty()) ThrowCorrupt(Where{pager_.file_name(), page}, "an index page is empty");
  const std::size_t i = Route(children, entry);
  const std::optional<Child> lower = InsertInto(children[i].page, page, entry, depth + 1, inserted);
  // Route sends an entry beyond every bound to the last child; if that child has a stored bound,
  // the bound must grow to the new entry.
  const bool raised = children[i].bound && Compare(entry, *children[i].bound) > 0;
  // This page needs rewriting only if the child split or its bound grew.
  if (!inserted || (!lower && !raised)) return std::nullopt;
  if (raised) children[i].bound = LeafEntry(entry);
  // StoreChildren uses this to decide whether a split cuts the chain links between the children.
  const bool leaves = KindOf(pager_.View(pager_.Read(children[i].page, page), children[i].page)) ==
                      PageKind::kIndexLeaf;
  // The split-off lower half goes just before the child it came from.
  if (lower) children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), *lower);
  return StoreChildren(node, children, leaves, depth);
}

std::optional<IndexTree::Child> IndexTree::RemoveFrom(std::uint32_t page, std::uint32_t referrer,
                                                      const IndexEntry& entry, int depth,
                                                      bool& removed, bool& emptied) {
  if (depth > kMaxIndexDepth)
    ThrowCorrupt(Where{pager_.file_name(), page}, "the index tree is deeper than any real one");
  IndexNode node = Load(page, referrer);
  // The root page is never freed, so its page number stays valid.
  const bool root = page == location_.root;
  if (node.leaf) {
    const auto at = std::lower_bound(node.entries.begin(), node.entries.end(), entry, Less);
    removed = at != node.entries.end() && Compare(*at, entry) == 0;
    if (!removed) return std::nullopt;
    node.entries.erase(at);
    // A non-root leaf that becomes empty leaves the chain and goes back to the free pages, and the
    // parent drops its entry.
    if (node.entries.empty() && !root) {
      Unlink(node);
      FreePage(page);
      emptied = true;
      return std::nullopt;
    }
    Store(node);
    return std::nullopt;
  }
  std::vector<Child> children = ChildrenOf(node);
  if (children.empty()) ThrowCorrupt(Where{pager_.file_name(), page}, "an index page is empty");
  const std::size_t i = Route(children, entry);
  const std::uint32_t child_page = children[i].page;
  bool child_emptied = false;
  const std::optional<Child> lower =
      RemoveFrom(child_page, page, entry, depth + 1, removed, child_emptied);
  if (!removed) return std::nullopt;
  const auto at = children.begin() + static_cast<std::ptrdiff_t>(i);
  if (child_emptied) {
    children.erase(at);
  } else {
    // Removing a child's greatest entry lowers its bound, which is then read again from the
    // subtree.
    const bool was_greatest = children[i].bound && Compare(entry, *children[i].bound) == 0;
    if (!lower && !was_greatest) return std::nullopt;
    if (was_greatest) children[i].bound = GreatestEntry(child_page, page, depth + 1);
    if (lower) children.insert(at, *lower);
  }
  if (children.empty()) {
    // An intermediate root left with no children becomes an empty leaf again, keeping its page.
    if (root) {
      node.leaf = true;
      node.entries.clear();
      node.tail = node.prev = node.next = 0;
      Store(node);
      return std::nullopt;
    }
    Unlink(node);
    FreePage(page);
    emptied = true;
    return std::nullopt;
  }
  const bool leaves = KindOf(pager_.View(pager_.Read(children.front().page, page),
                                         children.front().page)) == PageKind::kIndexLeaf;
  return StoreChildren(node, children, leaves, depth);
}

bool IndexTree::ContainsKey(std::span<const std::byte> key) {
  // The probe carries the zero row pointer, so it sorts at or before every entry with this key.
  const IndexEntry probe{std::vector<std::byte>(key.begin(), key.end()), RowPointer{}, 0};
  std::uint32_t page = location_.root, referrer = location_.table_page;
  IndexNode node = Load(page, referrer);
  for (int depth = 0; !node.leaf; ++depth) {
    if (depth > kMaxIndexDepth)
      ThrowCorrupt(Where{pager_.file_name(), page}, "the index tree is deeper than any real one");
    const std::vector<Child> children = ChildrenOf(node);
    if (children.empty()) ThrowCorrupt(Where{pager_.file_name(), page}, "an index page is empty");
    referrer = page;
    page = children[Route(children, probe)].page;
    node = Load(page, referrer);
  }
  // The first entry at or after the probe may open the next leaf.
  auto at = std::lower_bound(node.entries.begin(), node.entries.end(), probe, Less);
  // When the probe is above every entry of this leaf, the first entry of the next leaf is the
  // candidate; the hop limit bounds the walk along the chain.
  for (int hops = 0; at == node.entries.end(); ++hops) {
    if (node.next == 0 || hops > kMaxIndexDepth) return false;
    node = Load(node.next, node.page);
    at = node.entries.begin();
  }
  // Only the key bytes are compared, so an entry for any row with this key counts.
  return std::equal(at->key.begin(), at->key.end(), key.begin(), key.end());
}

bool IndexTree::Insert(const IndexEntry& entry) {
  bool inserted = false;
  const std::optional<Child> lower =
      InsertInto(location_.root, location_.table_page, entry, 0, inserted);
  // A split that reaches the root is absorbed by GrowRoot, keeping the root's page number.
  if (lower) GrowRoot(*lower);
  return inserted;
}

bool IndexTree::Remove(const IndexEntry& entry) {
  bool removed = false, emptied = false;
  const std::optional<Child> lower =
      RemoveFrom(location_.root, location_.table_page, entry, 0, removed, emptied);
  // A removal can also overflow a page, because a bound read again from the subtree may have a
  // longer key than the bound it replaces.
  if (lower) GrowRoot(*lower);
  return removed;
}

}  // namespace mdb
