#pragma once
// Changing the rows of a data page (or long-value page). The page is read
// into its list of row slots, changed, and laid out again: row i right
// below row i-1 from the end of the page, the row table after the header,
// the free-space field the bytes left between them. Laying out again moves
// rows inside the page but keeps every row number, so row pointers stay
// valid. A row deleted here keeps its slot (flagged, no bytes); rows Jet
// deleted keep their bytes, since an overflow target is flagged deleted too.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mdb/base/byte_view.h"
#include "mdb/base/format.h"
#include "mdb/pager/pager.h"

namespace mdb {

// Row numbers are one byte in a row pointer.
inline constexpr std::size_t kMaxRowsPerPage = 255;
// What a long-value page holds where a data page names its table.
inline constexpr std::uint32_t kLongValuePageMark = 0x4C41564C;  // "LVAL"

struct PageRow {
  std::uint16_t flags = 0;  // kRowDeletedFlag, kRowOverflowFlag
  std::vector<std::byte> bytes;
};

class DataPageRows {
 public:
  // An empty page belonging to `owner` (a table page or kLongValuePageMark).
  DataPageRows(const Format& format, std::uint32_t owner) : format_(&format), owner_(owner) {}
  // The rows of an existing data page.
  static DataPageRows Read(const ByteView& page, const Format& format);

  std::uint32_t owner() const { return owner_; }
  std::size_t size() const { return rows_.size(); }
  const PageRow& row(std::size_t i) const { return rows_.at(i); }

  // The bytes the rows and row table would leave free with `extra` more
  // bytes in `new_slots` more rows (negative when they do not fit).
  std::ptrdiff_t FreeSpace(std::ptrdiff_t extra = 0, std::size_t new_slots = 0) const;
  // True when a new row of that size fits (bytes and row numbers).
  bool CanAppend(std::size_t size) const;
  // True when row i can take `size` bytes instead of its current ones.
  bool CanReplace(std::size_t i, std::size_t size) const;
  // True when every row is deleted.
  bool AllDeleted() const;

  std::uint16_t Append(PageRow row);
  void Replace(std::size_t i, PageRow row);
  // Flags the row deleted and drops its bytes.
  void Delete(std::size_t i);

  // The page laid out (page_size bytes).
  void Write(PageBuffer& page) const;

 private:
  const Format* format_;
  std::uint32_t owner_;
  std::vector<PageRow> rows_;
};

}  // namespace mdb
