#pragma once
// Changing one row of a data page without laying the whole page out again.
// DataPageRows reads a page into its rows and writes them back laid out
// (data_page_writer.h); a page it wrote is already in that layout, and a row
// replaced by one of the same size, or a row added after the last one, then
// changes only a few bytes of it. These functions make such a change in
// place when the page is in that layout, giving the very bytes the read,
// change and write would give, and leave every other page to DataPageRows
// (false, nothing changed).

#include <cstdint>
#include <optional>
#include <span>

#include "mdb/base/row_pointer.h"
#include "mdb/pager/pager.h"

namespace mdb {

// Replaces row `at` (neither moved elsewhere nor a pointer to a moved row)
// with `row` when it has the row's present size.
bool ReplaceRowInPlace(Pager& pager, RowPointer at, std::uint32_t referrer,
                       std::span<const std::byte> row);

// Adds `row` with `flags` after the page's last row when it fits there; the
// new row's number.
std::optional<std::uint16_t> AppendRowInPlace(Pager& pager, std::uint32_t page,
                                              std::uint32_t referrer,
                                              std::span<const std::byte> row, std::uint16_t flags);

}  // namespace mdb
