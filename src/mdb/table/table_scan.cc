/*
 * Walks a table's rows as stored. ScanRows reads the table's owned-pages usage map, keeps only
 * pages that are data pages of this table, and passes every row slot to ResolveRow. ResolveRow
 * follows overflow pointers from page to page and drops deleted rows. Live rows go to the visitor
 * under their own pointer. With Incomplete::kRefuse, pages past the end of the file, foreign pages
 * and, for non-system tables, a live-row count unlike the definition's throw as corruption. With
 * kSkip those pages are silently passed over.
 */
#include "mdb/table/table_scan.h"

#include <string>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/usage_map.h"

namespace mdb {
namespace {

// The loop runs hops 0 to 8: at most 9 page reads, following 8 pointers. A longer or circular
// chain ends in the corruption error.
constexpr int kMaxOverflowHops = 8;

}  // namespace

std::optional<ByteView> ResolveRow(Pager& pager, RowPointer at, std::uint32_t referring_page,
                                   PageRef& keep) {
  bool first = true;
  for (int hop = 0; hop <= kMaxOverflowHops; ++hop) {
    // keep is replaced on each hop, so on return it holds the page of the final slot, the one the
    // returned view points into.
    keep = pager.Read(at.page, referring_page);
    ByteView page = pager.View(keep, at.page);
    ExpectKind(page, PageKind::kData, "a data page");
    // Overflow targets are always flagged deleted; only the first flag counts.
    RowSlot slot = LocateRow(page, pager.format(), at.row, !first);
    // Deletion is judged only on the first slot; targets reached through a pointer are read with
    // the deleted flag ignored.
    if (first && slot.deleted) return std::nullopt;
    ByteView row = page.SubView(slot.start, slot.end - slot.start);
    if (!slot.overflow) return row;
    if (row.size() < 4) row.Fail("an overflow row pointer is shorter than 4 bytes");
    // The page just read becomes the referring page for the next hop's read.
    referring_page = at.page;
    at = ReadStoredRowPointer(row, 0);
    first = false;
  }
  ThrowCorrupt(Where{pager.file_name(), at.page}, "overflow rows point on and on");
}

namespace {

// True when the page is a data page of the table; else false (skipping) or
// damage (refusing).
bool OwnDataPage(const ByteView& page, const TableDefinition& table, Incomplete incomplete) {
  // A data page of another table is also refused in refuse mode, with its owner named in the
  // message.
  if (KindOf(page) == PageKind::kData && DataPageOwner(page) == table.page) return true;
  if (incomplete == Incomplete::kSkip) return false;
  page.Fail("the table at page " + std::to_string(table.page) +
            " lists this page as one of its data pages, but it is " +
            (KindOf(page) == PageKind::kData
                 ? "a data page of the table at page " + std::to_string(DataPageOwner(page))
                 : "of page type " + std::to_string(page.U8(0))));
}

}  // namespace

void ScanRows(Pager& pager, const TableDefinition& table, const RowVisitor& visit,
              Incomplete incomplete) {
  UsageMap owned = ReadUsageMap(pager, table.owned_pages, table.page);
  const bool refuse = incomplete == Incomplete::kRefuse;
  // Pages past the end of the file are counted by the usage-map reader; only refuse mode treats a
  // nonzero count as damage.
  if (refuse && owned.pages_past_end != 0) {
    ThrowCorrupt(Where{pager.file_name(), table.page},
                 "the table lists " + std::to_string(owned.pages_past_end) +
                     " data pages beyond the end of the file");
  }
  std::uint64_t live_rows = 0;
  for (std::uint32_t number : owned.pages) {
    PageRef buffer = pager.Read(number, table.page);
    ByteView page = pager.View(buffer, number);
    if (!OwnDataPage(page, table, incomplete)) continue;
    std::uint16_t count = DataPageRowCount(page, pager.format());
    for (std::uint16_t r = 0; r < count; ++r) {
      // A fresh keep per row: the row view stays valid only while keep lives, that is, during the
      // visit call.
      PageRef keep;
      RowPointer at{number, r};
      std::optional<ByteView> row = ResolveRow(pager, at, number, keep);
      if (!row) continue;
      ++live_rows;
      // The visitor gets the slot's own pointer, not the overflow target the bytes came from.
      visit(at, *row);
    }
  }
  // Jet keeps the row count of user tables exact; those of its system
  // tables lag behind their rows.
  if (refuse && table.table_type != kSystemTableType && live_rows != table.row_count) {
    ThrowCorrupt(Where{pager.file_name(), table.page},
                 "the table definition counts " + std::to_string(table.row_count) +
                     " rows, but its data pages hold " + std::to_string(live_rows));
  }
}

}  // namespace mdb
