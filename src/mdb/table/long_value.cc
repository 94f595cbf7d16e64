/*
 * Reads Memo/OLE data back from the 12-byte reference a row keeps, following its storage kind. The
 * bytes may sit inline after the reference, in one row of another page, or in a chain of rows.
 * LongValueRow checks the kind of each page read and refuses deleted rows. Bad lengths, loops and
 * early chain ends are thrown as corruption.
 */
#include "mdb/table/long_value.h"

#include <algorithm>
#include <set>
#include <string>

#include "mdb/base/page_kind.h"
#include "mdb/base/row_pointer.h"
#include "mdb/pages/data_page.h"

namespace mdb {
namespace {

// `keep` holds the page buffer, so the returned view stays valid only while the caller keeps it.
ByteView LongValueRow(Pager& pager, RowPointer at, std::uint32_t referrer, PageRef& keep) {
  keep = pager.Read(at.page, referrer);
  ByteView page = pager.View(keep, at.page);
  ExpectKind(page, PageKind::kData, "a long-value page");
  RowSlot slot = LocateRow(page, pager.format(), at.row);
  if (slot.deleted) page.Fail("long-value row " + std::to_string(at.row) + " is deleted");
  return page.SubView(slot.start, slot.end - slot.start);
}

}  // namespace

std::vector<std::byte> ReadLongValue(Pager& pager, const ByteView& reference,
                                     std::uint32_t referring_page) {
  std::uint32_t word = reference.U32(0);
  std::uint32_t length = word & ~kLongValueKindMask;
  std::uint32_t kind = word & kLongValueKindMask;
  if (kind == kLongValueInline) {
    // The bytes after the 12-byte reference must hold the whole inline length.
    if (reference.size() - kLongValueReferenceSize < length) {
      reference.Fail("an inline long value is longer than its row");
    }
    auto data = reference.Slice(kLongValueReferenceSize, length);
    return {data.begin(), data.end()};
  }
  // Kind 0 is a chain; 0xC0000000, with both bits set, is refused.
  if (kind != kLongValueSingleRow && kind != 0)
    reference.Fail("a long value has an unknown storage kind");
  // Refusing a length larger than page count times page size stops a corrupt length from forcing a
  // huge reserve.
  if (length > std::uint64_t{pager.page_count()} * pager.format().page_size) {
    reference.Fail("a long value claims " + std::to_string(length) +
                   " bytes, more than the file holds");
  }
  RowPointer at = ReadStoredRowPointer(reference, 4);
  PageRef keep;
  if (kind == kLongValueSingleRow) {
    ByteView row = LongValueRow(pager, at, referring_page, keep);
    if (row.size() < length) row.Fail("a long value is shorter than its reference says");
    auto data = row.Slice(0, length);
    return {data.begin(), data.end()};
  }
  std::vector<std::byte> out;
  out.reserve(length);
  std::set<RowPointer> visited;
  std::uint32_t referrer = referring_page;
  while (out.size() < length) {
    if (at.page == 0) {
      ThrowCorrupt(Where{pager.file_name(), referrer}, "a long-value chain ends early");
    }
    // Each visited row pointer is recorded; meeting one twice means the chain loops.
    if (!visited.insert(at).second) {
      ThrowCorrupt(Where{pager.file_name(), at.page}, "a long-value chain loops");
    }
    ByteView row = LongValueRow(pager, at, referrer, keep);
    if (row.size() < 4) row.Fail("a long-value chain row lacks its next pointer");
    RowPointer next = ReadStoredRowPointer(row, 0);
    // Each chain row is a 4-byte next pointer and then data; only the bytes still missing are
    // taken from it.
    std::size_t chunk = std::min<std::size_t>(row.size() - 4, length - out.size());
    auto data = row.Slice(4, chunk);
    out.insert(out.end(), data.begin(), data.end());
    // The page just read becomes the referrer for the next read and for error locations.
    referrer = at.page;
    at = next;
  }
  return out;
}

}  // namespace mdb
