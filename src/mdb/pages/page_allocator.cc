/*
 * Hands out and takes back pages through the database's free-page map. AllocatePage reuses the
 * free page that FindFreePage offers before it grows the file, and ReleasePage zeroes a page and
 * marks it free. Both require a writable pager and leave their changes pending in it.
 */
#include "mdb/pages/page_allocator.h"

#include <optional>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/pages/free_pages.h"

namespace mdb {

std::uint32_t AllocatePage(Pager& pager) {
  pager.RequireWritable();
  if (std::optional<std::uint32_t> free = FindFreePage(pager)) {
    MarkPageUsed(pager, *free);
    // A reused page may still hold old bytes, so it is cleared before it is returned.
    pager.Clear(*free);
    return *free;
  }
  const std::uint32_t page = pager.Append();
  MarkPageUsed(pager, page);
  return page;
}

void ReleasePage(Pager& pager, std::uint32_t page) {
  pager.RequireWritable();
  // Pages below kFirstOrdinaryPage and pages past the end of the file are refused.
  if (page < kFirstOrdinaryPage || page >= pager.page_count()) {
    ThrowFailure(platform::err::kInvalidArgument, "Page " + std::to_string(page) + " of '" +
                                                      pager.file_name() + "' cannot be released.");
  }
  pager.Clear(page);
  MarkPageFree(pager, page);
}

}  // namespace mdb
