#pragma once
// Pages of one database file, read through platform::File and kept in a
// bounded cache, so that a table scan reads each page from the file once.
//
// Writing: changes are made to pending copies of pages (Modify, Clear,
// Append) that every Read sees at once; Commit writes them all to the file,
// Discard drops them. A committed change is in the file for every reader and
// copier at once; it reaches the medium at the next Flush, at the latest when
// the pager goes (one sync per row written would cost more than the row). A commit whose write
// fails puts back the bytes and the size the file had before and reports the failure, so a failed
// operation leaves the file as it was. WriteScope ties one operation to this: it commits on request
// and discards otherwise.
//
// One Pager may serve several Database objects (connections) of a process;
// generation() rises with every commit, so that they notice each other's
// changes and read their catalog and definitions again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mdb/base/byte_view.h"
#include "mdb/base/format.h"
#include "platform/env.h"

namespace mdb {

using PageBuffer = std::vector<std::byte>;
using PageRef = std::shared_ptr<const PageBuffer>;

class Pager {
 public:
  // The file must already be known to hold whole pages of the format.
  Pager(std::unique_ptr<platform::File> file, std::string file_name, const Format& format);
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;
  // Flushes; a failure then is not reported (the changes are in the file).
  ~Pager();

  const Format& format() const { return *format_; }
  const std::string& file_name() const { return file_name_; }
  std::uint32_t page_count() const { return page_count_; }
  // How many pages were read from the file so far (cache misses).
  std::uint64_t file_reads() const { return file_reads_; }

  // The page; a page number past the end is damage found on referring_page.
  PageRef Read(std::uint32_t page, std::uint32_t referring_page);

  // A checked view of a page already read.
  ByteView View(const PageRef& buffer, std::uint32_t page) const {
    return ByteView(*buffer, Where{file_name_, page});
  }

  // --- Writing ---------------------------------------------------------

  // False when the file was opened for reading only; then every change
  // below fails with 3027.
  bool writable() const;
  // Fails with 3027 when the file is open for reading only.
  void RequireWritable() const;
  // A pending copy of the page to change in place (copied from the file
  // or the cache on first use within the operation).
  PageBuffer& Modify(std::uint32_t page);
  // A pending copy of the page with every byte zero, for content that
  // replaces what the page held.
  PageBuffer& Clear(std::uint32_t page);
  // Grows the file by one zero-filled pending page and returns its number.
  // Which page a change takes is the page allocator's choice
  // (pages/page_allocator.h); this only extends the file.
  std::uint32_t Append();
  // True while there are pending changes.
  bool pending() const;
  // Writes every pending page in ascending order; on failure restores the
  // file and throws the failure (number, source, description).
  void Commit();
  // Syncs the file when commits wrote to it since the last flush.
  void Flush();
  // Drops every pending change.
  void Discard();
  // Rises by one with every successful commit.
  std::uint64_t generation() const;

 private:
  static constexpr std::size_t kCacheLimit = 4096;

  // A pending page, created from the file's content or zero-filled.
  PageBuffer& Pending(std::uint32_t page, bool zero_filled);
  // Puts back the original bytes of the pages written so far and the old
  // size, after a failed write or sync; failures while doing so are ignored
  // so that the caller reports the first one.
  void Restore(const std::vector<std::pair<std::uint32_t, PageRef>>& originals,
               std::uint64_t old_size) noexcept;
  // The bytes the file holds for a page it has: the cached copy (the cache
  // holds what was read or committed), else read from the file.
  PageRef Original(std::uint32_t page);

  std::unique_ptr<platform::File> file_;
  std::string file_name_;
  const Format* format_;
  std::uint32_t page_count_;       // pages of the file, with pending new pages
  std::uint32_t file_page_count_;  // pages in the file as last committed
  std::uint64_t file_reads_ = 0;
  std::uint64_t generation_ = 0;
  bool writable_;
  bool unsynced_ = false;  // commits wrote since the last sync
  std::unordered_map<std::uint32_t, PageRef> cache_;
  std::map<std::uint32_t, std::shared_ptr<PageBuffer>> pending_;
  // WriteScopes open on this pager: only the outermost commits or discards.
  friend class WriteScope;
  int open_scopes_ = 0;
};

}  // namespace mdb
