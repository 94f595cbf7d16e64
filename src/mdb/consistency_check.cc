/*
 * Checks a whole database file and returns its findings as text with a kind, an object and a page.
 * A PageLedger records which object claims each page and in what role, so that pages claimed twice
 * or by nobody come to light. The catalog checks run first, then the header and free pages are
 * claimed, and then each table is checked: its definition, its data and long-value maps, its rows
 * and each index tree, which TreeWalk walks and TableCheck compares with the live rows. Unclaimed
 * pages are reported only after every claim is in. Findings caps the reports of one kind per
 * subject and sums up the excess in a single line.
 */
#include "mdb/consistency_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "mdb/base/page_kind.h"
#include "mdb/btree/index_maintenance.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/free_pages.h"
#include "mdb/pages/index_node.h"
#include "mdb/pages/usage_map.h"
#include "mdb/table/long_value.h"
#include "mdb/table/record.h"
#include "mdb/table/table_scan.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

// The object name used for findings about file-wide structures such as the header and the global
// usage map.
constexpr std::string_view kDatabaseObject = "database";
constexpr std::uint32_t kHeaderPage = 0;
// Findings of one kind for one index or table beyond this are summed up in one.
constexpr std::size_t kFindingsPerKind = 20;

std::string PageText(std::uint32_t page) {
  return "page " + std::to_string(page);
}

std::string RowText(RowPointer at) {
  // Written as page:row, e.g. "row 12:3".
  return "row " + std::to_string(at.page) + ":" + std::to_string(at.row);
}

// Collects findings; caps the number of one kind per subject so that one
// systematic fault does not bury the rest.
class Findings {
 public:
  // Never capped; used where a finding is one of a kind for its object.
  void Add(FindingKind kind, std::string_view object, std::uint32_t page, std::string problem) {
    out_.push_back({kind, std::string(object), page, std::move(problem)});
  }
  // Adds unless `subject` already has kFindingsPerKind findings of this kind.
  void AddCapped(FindingKind kind, std::string_view object, std::string_view subject,
                 std::uint32_t page, std::string problem) {
    // Object and subject are joined with a 0x1f byte so that a single map key holds both; Take
    // splits them again at the first such byte. The count grows past the cap, so with 25 findings
    // 20 are kept and the summary reports 5 more.
    std::size_t& n = counts_[{kind, std::string(object) + "\x1f" + std::string(subject)}];
    if (++n <= kFindingsPerKind) Add(kind, object, page, std::move(problem));
  }
  // One summary per capped subject, then every finding.
  std::vector<Finding> Take() {
    // Summaries are added after the findings already gathered, so they come last, with page 0.
    for (const auto& [key, n] : counts_) {
      if (n <= kFindingsPerKind) continue;
      const std::string& joined = key.second;
      std::string object = joined.substr(0, joined.find('\x1f'));
      std::string subject = joined.substr(joined.find('\x1f') + 1);
      Add(key.first, object, 0,
          std::to_string(n - kFindingsPerKind) + " more of this kind in " + subject);
    }
    // Clearing the counts lets a later Take begin without old caps.
    counts_.clear();
    return std::move(out_);
  }

 private:
  std::vector<Finding> out_;
  std::map<std::pair<FindingKind, std::string>, std::size_t> counts_;
};

// --- Page accounting --------------------------------------------------------

enum class Role : std::uint8_t {
  kHeader,
  kFree,
  kDefinition,
  kData,
  kLongValue,
  kIndex,
  kMapRows,  // holds usage-map rows (of any number of maps)
  // A page that holds a bitmap named by the row of a reference map.
  kMapBitmap,
};

// The phrases that findings about page claims use; "a page" covers any value outside the listed
// roles.
std::string_view RoleName(Role role) {
  switch (role) {
    case Role::kHeader:
      return "the database header";
    case Role::kFree:
      return "a free page";
    case Role::kDefinition:
      return "a table-definition page";
    case Role::kData:
      return "a data page";
    case Role::kLongValue:
      return "a long-value page";
    case Role::kIndex:
      return "an index page";
    case Role::kMapRows:
      return "a page of usage-map rows";
    case Role::kMapBitmap:
      return "a usage-map bitmap page";
  }
  return "a page";
}

// The first claimant of a page, kept so that a second claim can name both of them.
struct PageClaim {
  Role role;
  std::string object;
};

// Who claims each page; a second claim is a finding.
class PageLedger {
 public:
  // One empty slot for each page of the file.
  explicit PageLedger(std::uint32_t page_count) : claims_(page_count) {}

  void Claim(std::uint32_t page, Role role, std::string_view object, Findings& findings) {
    // A page past the end cannot be recorded, so it becomes a kWrongPage finding instead.
    if (page >= claims_.size()) {
      findings.Add(FindingKind::kWrongPage, object, page,
                   std::string(RoleName(role)) + " lies beyond the end of the file");
      return;
    }
    std::optional<PageClaim>& claim = claims_[page];
    if (!claim) {
      claim = PageClaim{role, std::string(object)};
      return;
    }
    // One page may hold the rows of many usage maps, so repeated kMapRows claims are allowed. Any
    // other second claim is a finding, and the first claim stays, so later claims are still
    // compared with it.
    if (claim->role == Role::kMapRows && role == Role::kMapRows) return;
    findings.Add(FindingKind::kPageClaimedTwice, object, page,
                 "claimed as " + std::string(RoleName(role)) + " of " + std::string(object) +
                     " and as " + std::string(RoleName(claim->role)) + " of " + claim->object);
  }

  // Has to run after every other claim has been made; each unclaimed page is read so that its
  // first byte can be shown as its type.
  void ReportUnclaimed(Pager& pager, Findings& findings) const {
    for (std::uint32_t page = 0; page < claims_.size(); ++page) {
      if (claims_[page]) continue;
      PageRef buffer = pager.Read(page, page);
      findings.Add(FindingKind::kUnaccountedPage, kDatabaseObject, page,
                   "nothing accounts for this page (page type " +
                       std::to_string(pager.View(buffer, page).U8(0)) + ")");
    }
  }

 private:
  std::vector<std::optional<PageClaim>> claims_;
};

// The pages of the type-5 bitmaps a reference map's row names.
std::vector<std::uint32_t> ReferenceMapPages(Pager& pager, RowPointer location) {
  PageRef buffer = pager.Read(location.page, location.page);
  ByteView page = pager.View(buffer, location.page);
  RowSlot slot = LocateRow(page, pager.format(), location.row);
  std::vector<std::uint32_t> pages;
  // The row's first byte is passed over; after it, each 4-byte word is a page number, zero words
  // are skipped and a partial last word is ignored. A row 13 bytes long gives words at offsets 1,
  // 5 and 9.
  for (std::size_t at = slot.start + 1; at + 4 <= slot.end; at += 4) {
    if (std::uint32_t map_page = page.U32(at); map_page != 0) pages.push_back(map_page);
  }
  return pages;
}

// Reads a usage map and claims the pages that store it; nullopt (with a
// finding) when it cannot be read.
std::optional<UsageMap> ReadAndClaimMap(Pager& pager, RowPointer location, std::uint32_t referrer,
                                        std::string_view object, std::string_view what,
                                        PageLedger& ledger, Findings& findings) {
  try {
    // The page holding the map row is claimed only after the map reads; a map that fails to read
    // claims nothing and yields a kUnreadable finding.
    UsageMap map = ReadUsageMap(pager, location, referrer);
    ledger.Claim(location.page, Role::kMapRows, object, findings);
    if (map.kind == UsageMapKind::kReference) {
      for (std::uint32_t page : ReferenceMapPages(pager, location))
        ledger.Claim(page, Role::kMapBitmap, object, findings);
    }
    return map;
  } catch (const platform::Failure& failure) {
    findings.Add(FindingKind::kUnreadable, object, location.page,
                 std::string(what) + ": " + failure.description());
    return std::nullopt;
  }
}

// Checks that every page of a map is of the kind it must be; owner 0 skips
// the owner check.
void ExpectPages(Pager& pager, const std::vector<std::uint32_t>& pages, PageKind kind,
                 std::uint32_t owner, std::string_view object, std::string_view what,
                 Findings& findings) {
  // The type is byte 0 of the page and the owning table's page is the 32-bit word at offset 4; the
  // owner is compared only when the type is right.
  for (std::uint32_t number : pages) {
    PageRef buffer = pager.Read(number, number);
    ByteView page = pager.View(buffer, number);
    if (KindOf(page) != kind) {
      findings.Add(FindingKind::kWrongPage, object, number,
                   std::string(what) + " lists a page of type " + std::to_string(page.U8(0)) +
                       ", not " + std::to_string(static_cast<int>(kind)));
    } else if (owner != 0 && page.U32(4) != owner) {
      findings.Add(
          FindingKind::kWrongPage, object, number,
          std::string(what) + " lists a page of the table at page " + std::to_string(page.U32(4)));
    }
  }
}

void ExpectSubset(const UsageMap& part, const UsageMap& whole, std::string_view object,
                  std::string_view what, Findings& findings) {
  for (std::uint32_t page : part.pages) {
    // The binary search relies on whole.pages being in ascending order.
    if (!std::binary_search(whole.pages.begin(), whole.pages.end(), page)) {
      findings.Add(FindingKind::kWrongPage, object, page,
                   std::string(what) + " lists a page its owner does not own");
    }
  }
}

// --- Long values ---------------------------------------------------------------

// The pages a stored long value occupies (none when it is inline).
std::vector<std::uint32_t> LongValuePages(Pager& pager, const ByteView& reference) {
  std::uint32_t word = reference.U32(0);
  std::uint32_t kind = word & kLongValueKindMask;
  // An inline value, or a reference whose bits outside the kind mask are all zero, occupies no
  // page.
  if (kind == kLongValueInline || (word & ~kLongValueKindMask) == 0) return {};
  RowPointer at = ReadStoredRowPointer(reference, 4);
  if (kind == kLongValueSingleRow) return {at.page};
  std::vector<std::uint32_t> pages;
  std::set<RowPointer> seen;
  // The chain is followed until a row pointer with page 0 or one already seen, so a loop in the
  // chain ends the walk instead of running forever.
  while (at.page != 0 && seen.insert(at).second) {
    pages.push_back(at.page);
    PageRef buffer = pager.Read(at.page, at.page);
    ByteView page = pager.View(buffer, at.page);
    RowSlot slot = LocateRow(page, pager.format(), at.row);
    // The next link of a row is the row pointer stored at the start of that row.
    at = ReadStoredRowPointer(page, slot.start);
  }
  return pages;
}

// --- Index trees ---------------------------------------------------------------

struct LeafEntry {
  IndexEntry entry;
  std::uint32_t leaf = 0;  // the page it lies on
};

// Orders by key, then by row pointer for equal keys: the order in which leaf entries must follow
// one another.
bool EntryLess(const IndexEntry& a, const IndexEntry& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.row < b.row;
}

bool SameEntry(const IndexEntry& a, const IndexEntry& b) {
  return a.key == b.key && a.row == b.row;
}

// Walks one B-tree depth first (entries' children, then the tail child),
// checking what a reader relies on; collects its pages and leaf entries.
class TreeWalk {
 public:
  TreeWalk(Pager& pager, std::uint32_t table_page, std::string_view object, std::string subject,
           Findings& findings)
      : pager_(pager),
        table_page_(table_page),
        object_(object),
        subject_(std::move(subject)),
        findings_(findings) {}

  // Visit fills leaves_ in tree order, which CheckLeafChain depends on, so the two must run in
  // this order.
  void Run(std::uint32_t root) {
    Visit(root, 0);
    CheckLeafChain();
  }
  const std::set<std::uint32_t>& pages() const { return pages_; }
  const std::vector<LeafEntry>& entries() const { return entries_; }

 private:
  void Fault(std::uint32_t page, std::string problem) {
    // All faults of one tree share one subject, the index name, so they are capped together.
    findings_.AddCapped(FindingKind::kIndexTree, object_, subject_, page,
                        subject_ + ": " + std::move(problem));
  }

  // The last entry of the subtree at page, or nullopt when it is empty or broken.
  std::optional<IndexEntry> Visit(std::uint32_t page, std::size_t depth) {
    // Stops the recursion on a tree that links deeper than kMaxIndexDepth, which would otherwise
    // keep descending.
    if (depth > std::size_t{kMaxIndexDepth}) {
      Fault(page, "the tree is deeper than any real one");
      return std::nullopt;
    }
    if (page == 0 || page >= pager_.page_count()) {
      Fault(page, "a link leads to " + PageText(page) + ", which holds no index page");
      return std::nullopt;
    }
    // A page reached a second time is not descended into again, so a cycle in the links ends here.
    if (!pages_.insert(page).second) {
      Fault(page, "the tree reaches " + PageText(page) + " twice");
      return std::nullopt;
    }
    std::optional<IndexNode> node = Load(page);
    if (!node) return std::nullopt;
    if (node->leaf) return VisitLeaf(std::move(*node), depth);
    std::optional<IndexEntry> last;
    for (const IndexEntry& entry : node->entries) {
      std::optional<IndexEntry> child_last = Visit(entry.child, depth + 1);
      // A child that is empty or broken returns nullopt and is not compared with its entry.
      if (child_last && !SameEntry(*child_last, entry)) {
        Fault(page,
              "the entry for child " + PageText(entry.child) + " is not the child's last entry");
      }
      last = entry;
    }
    if (node->tail != 0) {
      std::size_t before = entries_.size();
      std::optional<IndexEntry> tail_last = Visit(node->tail, depth + 1);
      // entries_[before] is the first leaf entry found under the tail. For example, a last entry
      // (key 5, row 3:1) against a tail whose first entry is (key 5, row 2:0) is not in order, so
      // it is reported.
      if (last && entries_.size() > before && !EntryLess(*last, entries_[before].entry)) {
        Fault(node->tail, "the tail child holds entries not after the node's last entry");
      }
      // The tail's own last entry is passed upward, so the parent compares its entry with the true
      // last entry of this subtree.
      if (tail_last) last = tail_last;
    }
    return last;
  }

  std::optional<IndexEntry> VisitLeaf(IndexNode node, std::size_t depth) {
    // The first leaf reached fixes the depth every other leaf must share.
    if (!leaf_depth_) leaf_depth_ = depth;
    if (*leaf_depth_ != depth) Fault(node.page, "the leaf lies at another depth than the first");
    for (IndexEntry& entry : node.entries) entries_.push_back({std::move(entry), node.page});
    std::optional<IndexEntry> last;
    // The entries were moved into entries_, so the last one is read from there, not from the node.
    if (!node.entries.empty()) last = entries_.back().entry;
    leaves_.push_back({node.page, node.prev, node.next});
    return last;
  }

  std::optional<IndexNode> Load(std::uint32_t page) {
    try {
      PageRef buffer = pager_.Read(page, table_page_);
      IndexNode node = ParseIndexNode(pager_.View(buffer, page), pager_.format());
      // A page of another table is reported but still walked, so the rest of the tree is checked
      // as well.
      if (node.table_page != table_page_) {
        Fault(page, "the page belongs to the table at " + PageText(node.table_page));
      }
      return node;
    } catch (const platform::Failure& failure) {
      Fault(page, failure.description());
      return std::nullopt;
    }
  }

  // The leaves, in tree order, must be chained by next and prev links.
  void CheckLeafChain() {
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
      // The first leaf must have prev 0 and the last next 0. With leaves A, B and C, B must link
      // back to A and forward to C.
      std::uint32_t prev = i == 0 ? 0 : leaves_[i - 1].page;
      std::uint32_t next = i + 1 == leaves_.size() ? 0 : leaves_[i + 1].page;
      if (leaves_[i].prev != prev || leaves_[i].next != next) {
        Fault(leaves_[i].page, "the leaf links to " + PageText(leaves_[i].prev) + " and " +
                                   PageText(leaves_[i].next) + " but lies between " +
                                   PageText(prev) + " and " + PageText(next));
      }
    }
  }

  struct Leaf {
    std::uint32_t page, prev, next;
  };

  Pager& pager_;
  std::uint32_t table_page_;
  std::string_view object_;
  std::string subject_;
  Findings& findings_;
  std::set<std::uint32_t> pages_;
  std::vector<LeafEntry> entries_;
  std::vector<Leaf> leaves_;
  std::optional<std::size_t> leaf_depth_;
};

// --- Tables ------------------------------------------------------------------

using LiveRows = std::map<RowPointer, Row>;

// Checks a single table. Run works in a fixed order: the definition, then the data maps, which set
// owned_, then the long-value maps, which fill long_value_pages_, then the rows, which fill rows_,
// and last the indexes, which compare with rows_.
class TableCheck {
 public:
  TableCheck(Database& db, const CatalogEntry& entry, PageLedger& ledger, Findings& findings)
      : db_(db),
        pager_(db.pager()),
        entry_(entry),
        object_(entry.name),
        ledger_(ledger),
        findings_(findings) {}

  void Run() {
    // Without a readable definition nothing else about the table can be checked.
    if (!ReadDefinition()) return;
    for (std::uint32_t page : table_.pages)
      ledger_.Claim(page, Role::kDefinition, object_, findings_);
    CheckDataPages();
    CheckColumnMaps();
    CheckRows();
    for (std::size_t i = 0; i < table_.physical_indexes.size(); ++i) CheckIndex(i);
  }

 private:
  bool ReadDefinition() {
    try {
      table_ = ReadTableDefinition(pager_, db_.text(), entry_.table_page);
      return true;
    } catch (const platform::Failure& failure) {
      findings_.Add(FindingKind::kUnreadable, object_, entry_.table_page,
                    "the table definition: " + failure.description());
      return false;
    }
  }

  void CheckDataPages() {
    owned_ = ReadAndClaimMap(pager_, table_.owned_pages, table_.page, object_,
                             "the owned-pages map", ledger_, findings_);
    std::optional<UsageMap> free_space =
        ReadAndClaimMap(pager_, table_.free_space_pages, table_.page, object_, "the free-space map",
                        ledger_, findings_);
    // Without an owned-pages map the rows are not scanned either, because CheckRows returns early
    // when owned_ is empty.
    if (!owned_) return;
    for (std::uint32_t page : owned_->pages) ledger_.Claim(page, Role::kData, object_, findings_);
    ExpectPages(pager_, owned_->pages, PageKind::kData, table_.page, object_, "the owned-pages map",
                findings_);
    if (free_space) ExpectSubset(*free_space, *owned_, object_, "the free-space map", findings_);
  }

  void CheckColumnMaps() {
    for (const LongValueMaps& column : table_.long_value_maps) {
      std::string what = "the long-value map of column " + std::to_string(column.column_number);
      std::optional<UsageMap> owned = ReadAndClaimMap(pager_, column.owned_pages, table_.page,
                                                      object_, what, ledger_, findings_);
      // Jet leaves the free-space map of some system tables' columns out (a
      // zero row pointer).
      std::optional<UsageMap> free_space;
      if (column.free_space_pages != RowPointer{}) {
        free_space = ReadAndClaimMap(pager_, column.free_space_pages, table_.page, object_,
                                     what + " (free space)", ledger_, findings_);
      }
      if (!owned) continue;
      for (std::uint32_t page : owned->pages)
        ledger_.Claim(page, Role::kLongValue, object_, findings_);
      // Owner 0: long-value pages are checked for their type only, not for the table they name.
      ExpectPages(pager_, owned->pages, PageKind::kData, 0, object_, what, findings_);
      if (free_space) ExpectSubset(*free_space, *owned, object_, what + " (free space)", findings_);
      // Kept per column number for CheckLongValuePages to look up the pages of each value.
      long_value_pages_[column.column_number] = std::move(owned->pages);
    }
  }

  void CheckRows() {
    if (!owned_) return;
    try {
      ScanRows(
          pager_, table_, [&](RowPointer at, const ByteView& bytes) { CheckRow(at, bytes); },
          Incomplete::kSkip);
    } catch (const platform::Failure& failure) {
      findings_.Add(FindingKind::kUnreadable, object_, table_.page,
                    "the rows: " + failure.description());
      return;
    }
    // Jet keeps the row count of user tables exact; those of its system
    // tables lag behind their rows (seen in files Access wrote).
    if (table_.table_type != kSystemTableType &&
        table_.row_count != rows_.size() + unreadable_rows_) {
      findings_.Add(FindingKind::kRowCount, object_, table_.page,
                    "the definition counts " + std::to_string(table_.row_count) +
                        " rows, the table holds " +
                        std::to_string(rows_.size() + unreadable_rows_));
    }
  }

  void CheckRow(RowPointer at, const ByteView& bytes) {
    try {
      rows_.emplace(at, DecodeRecord(table_, pager_, db_.text(), bytes));
      CheckLongValuePages(at, bytes);
    } catch (const platform::Failure& failure) {
      ++unreadable_rows_;
      // All unreadable rows of a table share the subject "its rows", so they are capped together.
      findings_.AddCapped(FindingKind::kRowUnreadable, object_, "its rows", at.page,
                          RowText(at) + ": " + failure.description());
    }
  }

  void CheckLongValuePages(RowPointer at, const ByteView& bytes) {
    std::vector<RawField> fields = SplitRecord(table_, pager_.format(), bytes);
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
      const ColumnDefinition& column = table_.columns[c];
      if (!IsLongValue(column.type) || !fields[c].present) continue;
      // A reference too short to read is passed over here, since decoding already reported it.
      if (fields[c].bytes.size() < kLongValueReferenceSize) continue;  // decoding refused it
      auto owned = long_value_pages_.find(column.number);
      for (std::uint32_t page : LongValuePages(pager_, ByteView(fields[c].bytes, bytes.where()))) {
        // A column whose map could not be read has no entry here, so every page of its values is
        // reported; the search relies on owned pages in ascending order.
        if (owned != long_value_pages_.end() &&
            std::binary_search(owned->second.begin(), owned->second.end(), page))
          continue;
        findings_.AddCapped(FindingKind::kLongValuePage, object_, "column " + column.name, page,
                            RowText(at) + ": the value of column " + column.name +
                                " lies on a page the column does not own");
      }
    }
  }

  // Joins all logical names of the physical index with "/", e.g. "index PrimaryKey/Id", or gives
  // "index #2" when none refers to it.
  std::string IndexName(std::size_t physical) const {
    std::string names;
    for (const LogicalIndex& logical : table_.logical_indexes) {
      if (logical.physical != physical) continue;
      names += (names.empty() ? "" : "/") + logical.name;
    }
    return "index " + (names.empty() ? "#" + std::to_string(physical) : names);
  }

  void CheckIndex(std::size_t i) {
    const PhysicalIndex& index = table_.physical_indexes[i];
    const std::string name = IndexName(i);
    std::optional<UsageMap> map = ReadAndClaimMap(pager_, index.usage_map, table_.page, object_,
                                                  "the usage map of " + name, ledger_, findings_);
    TreeWalk walk(pager_, table_.page, object_, name, findings_);
    walk.Run(index.root_page);
    // Every page the tree reaches is claimed as an index page, so a page shared with something
    // else shows up as claimed twice.
    for (std::uint32_t page : walk.pages()) ledger_.Claim(page, Role::kIndex, object_, findings_);
    if (map) CompareIndexMap(*map, walk.pages(), name);
    CheckEntryOrder(walk.entries(), name);
    if (owned_) CompareWithRows(index, walk.entries(), name);
  }

  void CompareIndexMap(const UsageMap& map, const std::set<std::uint32_t>& tree,
                       const std::string& name) {
    for (std::uint32_t page : map.pages) {
      if (!tree.contains(page)) {
        // A listed page the tree does not reach is still claimed, so it is not reported as
        // unaccounted as well.
        ledger_.Claim(page, Role::kIndex, object_, findings_);
        findings_.Add(FindingKind::kIndexTree, object_, page,
                      name + ": its usage map lists a page its tree does not reach");
      }
    }
    for (std::uint32_t page : tree) {
      // The search relies on the map's pages being in ascending order.
      if (!std::binary_search(map.pages.begin(), map.pages.end(), page)) {
        findings_.Add(FindingKind::kIndexTree, object_, page,
                      name + ": its tree reaches a page its usage map does not list");
      }
    }
  }

  void CheckEntryOrder(const std::vector<LeafEntry>& entries, const std::string& name) {
    for (std::size_t k = 1; k < entries.size(); ++k) {
      // The comparison is strict, so two equal entries are reported too.
      if (!EntryLess(entries[k - 1].entry, entries[k].entry)) {
        findings_.AddCapped(FindingKind::kIndexOrder, object_, name, entries[k].leaf,
                            name + ": the entry for " + RowText(entries[k].entry.row) +
                                " does not follow the one before it");
      }
    }
  }

  bool AllKeyColumnsNull(const PhysicalIndex& index, const Row& row) const {
    // An index with no columns counts as all Null, since all_of holds on an empty range.
    return std::all_of(index.columns.begin(), index.columns.end(),
                       [&](const IndexColumn& c) { return IsNull(row[c.column]); });
  }

  void CompareWithRows(const PhysicalIndex& index, const std::vector<LeafEntry>& entries,
                       const std::string& name) {
    std::map<RowPointer, const LeafEntry*> by_row;
    for (const LeafEntry& e : entries) {
      // Only the first entry for a row is kept for comparison; any further one is reported as
      // stray.
      if (!by_row.emplace(e.entry.row, &e).second) {
        findings_.AddCapped(FindingKind::kIndexEntryStray, object_, name, e.leaf,
                            name + ": a second entry for " + RowText(e.entry.row));
      }
    }
    for (const auto& [at, row] : rows_) {
      const bool null_entry = AllKeyColumnsNull(index, row);
      auto found = by_row.find(at);
      if (found == by_row.end()) {
        // A row whose key columns are all Null needs no entry in an index that ignores Null keys.
        if (null_entry && index.ignore_nulls()) continue;
        findings_.AddCapped(FindingKind::kIndexEntryMissing, object_, name, at.page,
                            name + ": no entry for " + RowText(at));
        continue;
      }
      const LeafEntry& e = *found->second;
      // Each matched entry is removed, so whatever is left after the loop points to no live row.
      by_row.erase(found);
      if (null_entry && index.ignore_nulls()) {
        findings_.AddCapped(FindingKind::kIndexEntryStray, object_, name, e.leaf,
                            name + ": it ignores Null keys but has an entry for " + RowText(at));
      }
      CompareKey(index, e, at, row, name);
    }
    for (const auto& [at, e] : by_row) {
      findings_.AddCapped(FindingKind::kIndexEntryStray, object_, name, e->leaf,
                          name + ": an entry for " + RowText(at) + ", which is no live row");
    }
    if (index.unique()) CheckUnique(index, entries, name);
  }

  // A key the encoder cannot make (a damaged value, or a sort order it does
  // not know) is a finding like a key that differs, so the check goes on.
  void CompareKey(const PhysicalIndex& index, const LeafEntry& e, RowPointer at, const Row& row,
                  const std::string& name) {
    try {
      // An entry must equal the key made from its row's values; the key depends on the database
      // header as well as the table and index.
      if (e.entry.key == IndexKeyOfRow(db_.header(), table_, index, row)) return;
      findings_.AddCapped(
          FindingKind::kIndexKey, object_, name, e.leaf,
          name + ": the key of " + RowText(at) + " is not the key of the row's values");
    } catch (const platform::Failure& failure) {
      findings_.AddCapped(FindingKind::kIndexKey, object_, name, e.leaf,
                          name + ": the key of " + RowText(at) +
                              " cannot be made from the row's values: " + failure.description());
    }
  }

  // Jet lets a unique index hold any number of entries whose key columns are
  // all Null.
  void CheckUnique(const PhysicalIndex& index, const std::vector<LeafEntry>& entries,
                   const std::string& name) {
    for (std::size_t k = 1; k < entries.size(); ++k) {
      // Entries are in order, so equal keys sit next to each other and comparing neighbours is
      // enough.
      if (entries[k].entry.key != entries[k - 1].entry.key) continue;
      auto row = rows_.find(entries[k].entry.row);
      // The later entry's row decides; an entry whose row is not live is still reported as a
      // duplicate.
      if (row != rows_.end() && AllKeyColumnsNull(index, row->second)) continue;
      findings_.AddCapped(FindingKind::kIndexDuplicate, object_, name, entries[k].leaf,
                          name + ": it is unique but " + RowText(entries[k - 1].entry.row) +
                              " and " + RowText(entries[k].entry.row) + " share a key");
    }
  }

  Database& db_;
  Pager& pager_;
  const CatalogEntry& entry_;
  std::string_view object_;
  PageLedger& ledger_;
  Findings& findings_;
  TableDefinition table_;
  // Empty when the owned-pages map could not be read, which skips the row and index-to-row checks.
  std::optional<UsageMap> owned_;
  std::map<std::uint16_t, std::vector<std::uint32_t>> long_value_pages_;
  LiveRows rows_;
  // Rows that failed to decode; added to rows_.size() for the row-count check.
  std::size_t unreadable_rows_ = 0;
};

// --- Catalog -------------------------------------------------------------------

bool IsDefinitionPage(Pager& pager, std::uint32_t page) {
  // Page 0 and pages past the end never qualify; the page is read with kCatalogPage as referrer.
  if (page == 0 || page >= pager.page_count()) return false;
  PageRef buffer = pager.Read(page, kCatalogPage);
  return KindOf(pager.View(buffer, page)) == PageKind::kTableDefinition;
}

// Local tables whose Id names a definition page; the others are findings.
std::vector<const CatalogEntry*> CheckTableIds(Database& db, Findings& findings) {
  std::vector<const CatalogEntry*> tables;
  bool catalog_listed = false;
  // Only objects of kind kTable are checked here; the catalog's own table must be among them, as
  // the table at kCatalogPage.
  for (const CatalogEntry& e : db.catalog()) {
    if (e.kind != ObjectKind::kTable) continue;
    if (!IsDefinitionPage(db.pager(), e.table_page)) {
      findings.Add(FindingKind::kCatalogId, e.name, kCatalogPage,
                   "its Id " + std::to_string(e.id) + " names " + PageText(e.table_page) +
                       ", which is no table-definition page");
      continue;
    }
    catalog_listed = catalog_listed || e.table_page == kCatalogPage;
    tables.push_back(&e);
  }
  if (!catalog_listed) {
    findings.Add(FindingKind::kCatalogId, "MSysObjects", kCatalogPage,
                 "the catalog has no row for its own table");
  }
  return tables;
}

void CheckParentsAndNames(const std::vector<CatalogEntry>& catalog, Findings& findings) {
  // The containers root and every object of container type may serve as a parent.
  std::set<std::int32_t> containers{kContainersRootId};
  for (const CatalogEntry& e : catalog) {
    if (e.type == kContainerObjectType) containers.insert(e.id);
  }
  std::map<std::pair<std::int32_t, std::string>, const CatalogEntry*> names;
  for (const CatalogEntry& e : catalog) {
    if (!containers.contains(e.parent_id)) {
      findings.Add(FindingKind::kCatalogParent, e.name, kCatalogPage,
                   "its ParentId " + std::to_string(e.parent_id) + " names no container");
    }
    // Names are compared after FoldCase, and only within one parent; the second object of a pair
    // is reported, naming the first.
    auto [it, added] = names.emplace(std::make_pair(e.parent_id, FoldCase(e.name)), &e);
    if (!added) {
      findings.Add(FindingKind::kCatalogName, e.name, kCatalogPage,
                   "another object of its container (ParentId " + std::to_string(e.parent_id) +
                       ") is named '" + it->second->name + "'");
    }
  }
}

void CheckAces(Database& db, const std::vector<const CatalogEntry*>& tables, Findings& findings) {
  std::set<std::int32_t> with_aces;
  // Failing to open or scan MSysACEs gives one finding and skips the per-table check, so no table
  // is reported as missing rights.
  try {
    Table aces = db.OpenTable("MSysACEs");
    std::optional<std::size_t> object_id = aces.definition().FindColumn("ObjectId");
    if (!object_id) {
      findings.Add(FindingKind::kUnreadable, "MSysACEs", aces.definition().page,
                   "the table has no ObjectId column");
      return;
    }
    aces.Scan([&](RowPointer, Row&& row) {
      // Only ObjectId values of the expected integer type count.
      if (const auto* id = std::get_if<std::int32_t>(&row[*object_id])) with_aces.insert(*id);
    });
  } catch (const platform::Failure& failure) {
    findings.Add(FindingKind::kUnreadable, "MSysACEs", kCatalogPage,
                 "the permissions table: " + failure.description());
    return;
  }
  for (const CatalogEntry* e : tables) {
    if (!with_aces.contains(e->id)) {
      findings.Add(FindingKind::kMissingAces, e->name, e->table_page,
                   "the table has no rows in MSysACEs");
    }
  }
}

// --- File-wide structures ----------------------------------------------------------

void ClaimHeaderAndFreePages(Pager& pager, PageLedger& ledger, Findings& findings) {
  // The header page is claimed before the free pages, so it already holds a claim when the global
  // usage map is read.
  ledger.Claim(kHeaderPage, Role::kHeader, kDatabaseObject, findings);
  std::optional<UsageMap> free =
      ReadAndClaimMap(pager, kGlobalUsageMap, kHeaderPage, kDatabaseObject, "the global usage map",
                      ledger, findings);
  if (!free) return;
  for (std::uint32_t page : free->pages) {
    if (page == kHeaderPage) continue;  // claimed above: a finding of its own
    ledger.Claim(page, Role::kFree, kDatabaseObject, findings);
  }
}

}  // namespace

// Names each finding kind for display; "finding" covers any value outside the listed kinds.
std::string_view FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kUnaccountedPage:
      return "unaccounted page";
    case FindingKind::kPageClaimedTwice:
      return "page claimed twice";
    case FindingKind::kWrongPage:
      return "wrong page";
    case FindingKind::kUnreadable:
      return "unreadable";
    case FindingKind::kRowUnreadable:
      return "row unreadable";
    case FindingKind::kRowCount:
      return "row count";
    case FindingKind::kLongValuePage:
      return "long-value page";
    case FindingKind::kIndexTree:
      return "index tree";
    case FindingKind::kIndexOrder:
      return "index order";
    case FindingKind::kIndexEntryMissing:
      return "index entry missing";
    case FindingKind::kIndexEntryStray:
      return "stray index entry";
    case FindingKind::kIndexKey:
      return "index key";
    case FindingKind::kIndexDuplicate:
      return "duplicate key";
    case FindingKind::kCatalogId:
      return "catalog id";
    case FindingKind::kCatalogParent:
      return "catalog parent";
    case FindingKind::kCatalogName:
      return "catalog name";
    case FindingKind::kMissingAces:
      return "missing permissions";
  }
  return "finding";
}

std::vector<Finding> CheckDatabase(Database& db) {
  // Read the catalog now: opening a table later would otherwise re-read it
  // under the entries this check holds.
  db.Refresh();
  Findings findings;
  // One slot per page as the file stands after the refresh.
  PageLedger ledger(db.pager().page_count());
  std::vector<const CatalogEntry*> tables = CheckTableIds(db, findings);
  CheckParentsAndNames(db.catalog(), findings);
  CheckAces(db, tables, findings);
  // The header and free pages are claimed before any table check, so a free page that a table also
  // uses is reported as claimed twice.
  ClaimHeaderAndFreePages(db.pager(), ledger, findings);
  for (const CatalogEntry* entry : tables) {
    // Damage a step of the table's check did not expect ends that table's
    // check, not the whole check.
    try {
      // Each TableCheck shares the ledger and the findings with all the others, so pages are
      // compared across tables.
      TableCheck(db, *entry, ledger, findings).Run();
    } catch (const platform::Failure& failure) {
      findings.Add(FindingKind::kUnreadable, entry->name, entry->table_page, failure.description());
    }
  }
  // Runs only after every table has made its claims, so pages left unclaimed here belong to
  // nothing this check knows of.
  ledger.ReportUnclaimed(db.pager(), findings);
  return findings.Take();
}

}  // namespace mdb
