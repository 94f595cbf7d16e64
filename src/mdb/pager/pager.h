#pragma once
// Pages of one database file, read through platform::File and kept in a
// bounded cache, so that a table scan reads each page from the file once.
//
// Writing: changes are made to pending copies of pages (Modify, Clear,
// Append) that every Read sees at once; Commit settles them, Discard drops
// them. WriteScope ties one operation to this: it commits on request and
// discards otherwise.
//
// Transactions: outside one, each commit is its own transaction and writes
// the file. Inside one (BeginTransaction), a commit only settles the pages
// in memory, where every reader of this pager sees them; the outermost
// CommitTransaction writes them all to the file in one step, and
// RollbackTransaction forgets them. Transactions nest: an inner one commits
// into the one around it, or rolls back alone.
//
// Writing the file: with a journal site (a pager opened through an Env), the
// original bytes of every page to be overwritten go to the rollback journal
// first and are synced (rollback_journal.h); then the pages are written and
// synced, and the journal is removed. A crash or power loss at any moment
// leaves either the old file or, with the journal put back at the next open,
// the old file again; once the database is synced, the new one. Without a
// site (a file handed in), the pages are written in place and synced when the
// pager is flushed or goes. A write that fails puts back the bytes and the
// size the file had before and reports the failure (a full disk as 3026), so
// a failed commit leaves the file as it was.
//
// One Pager may serve several Database objects (connections) of a process;
// generation() rises with every commit, so that they notice each other's
// changes and read their catalog and definitions again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mdb/base/byte_view.h"
#include "mdb/base/format.h"
#include "mdb/pager/rollback_journal.h"
#include "platform/env.h"

namespace mdb {

class Pager {
 public:
  // The file must already be known to hold whole pages of the format.
  // With a journal site, every commit to the file is journaled (see above).
  Pager(std::unique_ptr<platform::File> file, std::string file_name, const Format& format,
        std::optional<JournalSite> journal = std::nullopt);
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;
  // Rolls back an open transaction and flushes; a failure then is not
  // reported (the committed changes are in the file).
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
  // Settles every pending page: into the open transaction, or else into the
  // file (see above); on failure the pending pages are dropped, the file is
  // as it was, and the failure is thrown (number, source, description).
  void Commit();
  // Syncs the file when commits wrote to it since the last flush.
  void Flush();
  // Drops every pending change.
  void Discard();
  // Rises by one with every successful commit and every rollback.
  std::uint64_t generation() const;

  // --- Transactions ----------------------------------------------------
  // At most kMaxTransactionDepth nest (3003 beyond); committing or rolling
  // back with none open fails with 3034.
  static constexpr int kMaxTransactionDepth = 5;
  void BeginTransaction();
  void CommitTransaction();
  void RollbackTransaction();
  int transaction_depth() const { return static_cast<int>(savepoints_.size()); }
  // How many times commits synced the file (journal syncs not counted).
  std::uint64_t syncs() const { return syncs_; }

 private:
  static constexpr std::size_t kCacheLimit = 4096;

  // A pending page, created from the file's content or zero-filled.
  PageBuffer& Pending(std::uint32_t page, bool zero_filled);
  // Keeps a page copy that nothing refers to any more for the next Pending,
  // so that changing rows in a transaction does not allocate page after page.
  void Recycle(std::shared_ptr<PageBuffer>&& buffer);
  static constexpr std::size_t kMaxSpare = 8;
  using PageMap = std::map<std::uint32_t, std::shared_ptr<PageBuffer>>;
  // Settles the pending pages into the transaction.
  void SettleInTransaction();
  // Writes pages to the file as one transaction (see above); on failure the
  // file is as it was and the failure is thrown.
  void WriteToFile(const PageMap& pages);
  // Puts back the original bytes of the pages written so far and the old
  // size, after a failed write or sync; false when that failed too (the
  // journal is then left for the next open to put back).
  bool Restore(const std::vector<OriginalPage>& originals, std::uint64_t old_size) noexcept;
  // The journal of a commit that overwrites `originals`, or nullopt without
  // a site.
  std::optional<OpenJournal> WriteJournal(const std::vector<OriginalPage>& originals);
  // Throws a failure of the file as the engine reports it (61 as 3026).
  [[noreturn]] void RethrowWriteFailure();
  // The bytes the file holds for a page it has: the cached copy (the cache
  // holds what was read or committed), else read from the file.
  PageRef Original(std::uint32_t page);

  // One open transaction: the settled pages' state before it began, for
  // pages it settled (nullptr: the page was not settled before), and the
  // page count then.
  struct Savepoint {
    std::map<std::uint32_t, std::shared_ptr<PageBuffer>> before;
    std::uint32_t page_count = 0;
  };

  std::unique_ptr<platform::File> file_;
  std::string file_name_;
  const Format* format_;
  std::optional<JournalSite> journal_;
  std::uint32_t page_count_;          // pages with pending new pages
  std::uint32_t settled_page_count_;  // pages with those settled in transactions
  std::uint32_t file_page_count_;     // pages in the file as last committed
  std::uint64_t syncs_ = 0;
  std::uint64_t file_reads_ = 0;
  std::uint64_t generation_ = 0;
  bool writable_;
  bool unsynced_ = false;  // commits wrote since the last sync
  std::unordered_map<std::uint32_t, PageRef> cache_;
  PageMap pending_;
  // Pages settled by commits inside the open transactions, not yet in the file.
  PageMap settled_;
  std::vector<Savepoint> savepoints_;
  std::vector<std::shared_ptr<PageBuffer>> spare_;  // see Recycle
  // WriteScopes open on this pager: only the outermost commits or discards.
  friend class WriteScope;
  int open_scopes_ = 0;
};

}  // namespace mdb
