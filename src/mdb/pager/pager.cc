/*
 * Reads and changes one database file's pages through four layers. Read tries them in order:
 * pending copies, then pages settled by commits inside open transactions, then a bounded cache,
 * then the file. Modify, Clear and Append make pending copies. Commit either moves them into the
 * settled layer, or passes them to WriteToFile, which journals the original bytes when a site
 * exists and puts the file back if a write fails. Each nested transaction has a Savepoint holding
 * the settled bytes its pages had before it, so it can roll back alone. page_count_,
 * settled_page_count_ and file_page_count_ give the size at each layer and are reset together on
 * discard, rollback or failure.
 */
#include "mdb/pager/pager.h"

#include <algorithm>
#include <utility>

#include "mdb/base/errors.h"

namespace mdb {

// The page count is the file size divided by the page size, so a remainder is dropped: a
// 10240-byte file with 4096-byte pages gives 2. All three counts start equal because nothing is
// pending or settled yet.
Pager::Pager(std::unique_ptr<platform::File> file, std::string file_name, const Format& format,
             std::optional<JournalSite> journal)
    : file_(std::move(file)),
      file_name_(std::move(file_name)),
      format_(&format),
      journal_(std::move(journal)),
      page_count_(static_cast<std::uint32_t>(file_->Size() / format.page_size)),
      settled_page_count_(page_count_),
      file_page_count_(page_count_),
      writable_(file_->Writable()) {}

// Pending is checked first so an operation sees its own changes. Settled comes next so every
// reader of this pager sees commits made inside an open transaction before they reach the file.
PageRef Pager::Read(std::uint32_t page, std::uint32_t referring_page) {
  if (auto changed = pending_.find(page); changed != pending_.end()) return changed->second;
  if (auto settled = settled_.find(page); settled != settled_.end()) return settled->second;
  if (auto hit = cache_.find(page); hit != cache_.end()) return hit->second;
  // page_count_ already counts appended pages, but those are found in pending_ above. So a page
  // that reaches this check has no buffer in any layer and lies past the end.
  if (page >= page_count_) {
    ThrowCorrupt(Where{file_name_, referring_page}, "it refers to page " + std::to_string(page) +
                                                        " beyond the end of the file (" +
                                                        std::to_string(page_count_) + " pages)");
  }
  // Each file read gets a fresh buffer, so a buffer a caller still holds from the cache is never
  // overwritten.
  auto buffer = std::make_shared<PageBuffer>(format_->page_size);
  file_->Read(std::uint64_t{page} * format_->page_size, *buffer);
  ++file_reads_;
  // At kCacheLimit the whole cache is emptied rather than one entry evicted. Callers keep their
  // buffers alive through the shared pointers they hold.
  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_.emplace(page, buffer);
  return buffer;
}

bool Pager::writable() const {
  return writable_;
}

void Pager::RequireWritable() const {
  if (!writable_) {
    ThrowFailure(platform::err::kReadOnly, "The database '" + file_name_ +
                                               "' is open for reading only; it cannot be changed.");
  }
}

// A second call for the same page returns the same buffer, so changes within one operation add up.
// Clear on a page already pending zeroes that buffer in place.
PageBuffer& Pager::Pending(std::uint32_t page, bool zero_filled) {
  if (auto changed = pending_.find(page); changed != pending_.end()) {
    if (zero_filled) std::fill(changed->second->begin(), changed->second->end(), std::byte{0});
    return *changed->second;
  }
  std::shared_ptr<PageBuffer> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  if (zero_filled) {
    if (copy) {
      copy->assign(format_->page_size, std::byte{0});
    } else {
      copy = std::make_shared<PageBuffer>(format_->page_size);
    }
  } else {
    // The page serves as its own referring page, so a page number past the end is reported against
    // itself. The bytes are copied so the PageRef shared with readers and the cache stays
    // unchanged.
    const PageRef original = Read(page, page);
    if (copy) {
      copy->assign(original->begin(), original->end());
    } else {
      copy = std::make_shared<PageBuffer>(*original);
    }
  }
  return *pending_.emplace(page, std::move(copy)).first->second;
}

void Pager::Recycle(std::shared_ptr<PageBuffer>&& buffer) {
  // A use count of one means no reader, cache entry or savepoint holds the buffer, so overwriting
  // it later changes nothing anyone sees. At most kMaxSpare buffers are kept.
  if (buffer && buffer.use_count() == 1 && spare_.size() < kMaxSpare) {
    spare_.push_back(std::move(buffer));
  }
}

PageBuffer& Pager::Modify(std::uint32_t page) {
  RequireWritable();
  return Pending(page, false);
}

PageBuffer& Pager::Clear(std::uint32_t page) {
  RequireWritable();
  return Pending(page, true);
}

// The new page's number is the old count: with 10 pages, Append returns 10 and the count becomes
// 11. The zero-filled pending page lets Read find it before any commit.
std::uint32_t Pager::Append() {
  RequireWritable();
  const std::uint32_t page = page_count_;
  ++page_count_;
  Pending(page, true);
  return page;
}

bool Pager::pending() const {
  return !pending_.empty();
}

// The cache is consulted first because WriteToFile stores committed pages there, so its copies
// match the file. A page read here is neither cached nor counted in file_reads_.
PageRef Pager::Original(std::uint32_t page) {
  if (auto hit = cache_.find(page); hit != cache_.end()) return hit->second;
  auto original = std::make_shared<PageBuffer>(format_->page_size);
  file_->Read(std::uint64_t{page} * format_->page_size, *original);
  return original;
}

void Pager::Commit() {
  RequireWritable();
  if (pending_.empty()) return;
  if (!savepoints_.empty()) {
    SettleInTransaction();
    return;
  }
  // pending_ is emptied before writing, so the pending pages are gone whether the write succeeds
  // or throws. On failure page_count_ drops back and forgets appended pages.
  PageMap pages = std::move(pending_);
  pending_.clear();
  try {
    WriteToFile(pages);
  } catch (...) {
    page_count_ = settled_page_count_;
    throw;
  }
}

// settled_[page] creates a null slot for a page not settled before. try_emplace records only the
// first before-state per savepoint, so later commits in the same transaction keep the oldest
// bytes. When nested, the savepoint also holds the swapped-out buffer, so Recycle skips it.
void Pager::SettleInTransaction() {
  Savepoint& innermost = savepoints_.back();
  const bool nested = savepoints_.size() > 1;
  for (auto& [page, bytes] : pending_) {
    auto& slot = settled_[page];
    // The outermost transaction rolls back by forgetting everything settled.
    if (nested) innermost.before.try_emplace(page, slot);
    std::swap(slot, bytes);
    Recycle(std::move(bytes));  // the page's copy from before, when no one holds it
  }
  pending_.clear();
  settled_page_count_ = page_count_;
  ++generation_;
}

std::optional<OpenJournal> Pager::WriteJournal(const std::vector<OriginalPage>& originals) {
  if (!journal_) return std::nullopt;
  JournalContent content;
  content.page_size = format_->page_size;
  // The size comes from file_page_count_, the size before this commit: 5 pages of 4096 bytes give
  // 20480.
  content.database_size = std::uint64_t{file_page_count_} * format_->page_size;
  content.first_page_crc = PageCrc(*Original(0));
  content.pages = originals;
  return OpenJournal::Write(*journal_, content);
}

void Pager::WriteToFile(const PageMap& pages) {
  const std::uint64_t old_size = std::uint64_t{file_page_count_} * format_->page_size;
  std::vector<OriginalPage> originals;
  std::optional<OpenJournal> journal;
  try {
    for (const auto& [page, bytes] : pages) {
      // Only pages the file already has need their original bytes. Appended pages are undone by
      // truncating to old_size.
      if (page < file_page_count_) originals.push_back(OriginalPage{page, Original(page)});
    }
    // A failure up to here has not touched the database file, so it is only rethrown.
    journal = WriteJournal(originals);
  } catch (const platform::Failure&) {
    RethrowWriteFailure();
  }
  try {
    for (const auto& [page, bytes] : pages) {
      file_->Write(std::uint64_t{page} * format_->page_size, *bytes);
    }
    // The sync is needed before Finish removes the journal. Without a journal, the sync is left to
    // Flush through unsynced_.
    if (journal) {
      file_->Sync();
      ++syncs_;
    }
  } catch (...) {
    // The journal is discarded only when the restore fully succeeded. Otherwise it stays for the
    // next open to put back.
    if (Restore(originals, old_size) && journal) journal->Discard();
    // Rethrowing inside this try lets a platform::Failure pass through RethrowWriteFailure. Any
    // other exception leaves this try unchanged.
    try {
      throw;
    } catch (const platform::Failure&) {
      RethrowWriteFailure();
    }
  }
  if (journal) {
    journal->Finish();
  } else {
    unsynced_ = true;
  }
  // Committed bytes go into the cache, so later reads and Original see them without reading the
  // file.
  for (const auto& [page, bytes] : pages) cache_[page] = bytes;
  file_page_count_ = page_count_;
  settled_page_count_ = page_count_;
  ++generation_;
}

// This must run inside a catch block, since the bare throw rethrows the exception being handled.
void Pager::RethrowWriteFailure() {
  try {
    throw;
  } catch (const platform::Failure& failure) {
    if (failure.number() == platform::err::kDiskFull) {
      ThrowFailure(platform::err::kNotEnoughSpace,
                   "Not enough space on the disk to write the database '" + file_name_ + "' (" +
                       failure.description() + ").");
    }
    throw;
  }
}

// Each page is put back even after another fails. The truncate then removes appended pages, and
// the sync makes the restored state durable.
bool Pager::Restore(const std::vector<OriginalPage>& originals, std::uint64_t old_size) noexcept {
  bool restored = true;
  for (const OriginalPage& original : originals) {
    try {
      file_->Write(std::uint64_t{original.page} * format_->page_size, *original.bytes);
    } catch (...) {
      // Keep putting back the others; the first failure is what is reported.
      restored = false;
    }
  }
  try {
    file_->Truncate(old_size);
    file_->Sync();
  } catch (...) {
    restored = false;
  }
  return restored;
}

void Pager::Flush() {
  if (!unsynced_) return;
  file_->Sync();
  ++syncs_;
  unsynced_ = false;
}

Pager::~Pager() {
  try {
    Flush();
  } catch (...) {
    // Every commit is already in the file; only its reaching the medium
    // could not be confirmed.
  }
}

// The settled layer and the savepoints are left as they are.
void Pager::Discard() {
  pending_.clear();
  page_count_ = settled_page_count_;
}

std::uint64_t Pager::generation() const {
  return generation_;
}

void Pager::BeginTransaction() {
  if (savepoints_.size() >= kMaxTransactionDepth) {
    ThrowFailure(platform::err::kTooManyTransactions,
                 "Cannot begin a transaction on '" + file_name_ +
                     "': " + std::to_string(kMaxTransactionDepth) + " are already nested.");
  }
  // Changes still pending when a transaction begins are dropped, not carried into it.
  Discard();
  savepoints_.push_back(Savepoint{{}, settled_page_count_});
}

void Pager::CommitTransaction() {
  if (savepoints_.empty()) {
    ThrowFailure(platform::err::kNoTransaction,
                 "There is no transaction on '" + file_name_ + "' to commit.");
  }
  Discard();
  // The before-states are passed on only when the enclosing transaction is itself nested. The
  // outermost one rolls back by clearing settled_ and needs none. try_emplace keeps the outer
  // transaction's older entry.
  if (savepoints_.size() > 1) {
    // The transaction around takes over what this one must put back.
    Savepoint inner = std::move(savepoints_.back());
    savepoints_.pop_back();
    if (savepoints_.size() > 1) {
      for (auto& [page, before] : inner.before) savepoints_.back().before.try_emplace(page, before);
    }
    return;
  }
  PageMap pages = std::move(settled_);
  settled_.clear();
  savepoints_.clear();
  if (pages.empty()) return;
  try {
    WriteToFile(pages);
  } catch (...) {
    // On failure the settled pages are gone as well. So all counts return to the file's size, and
    // the generation rises so readers that saw those pages notice.
    page_count_ = settled_page_count_ = file_page_count_;
    ++generation_;
    throw;
  }
}

void Pager::RollbackTransaction() {
  if (savepoints_.empty()) {
    ThrowFailure(platform::err::kNoTransaction,
                 "There is no transaction on '" + file_name_ + "' to roll back.");
  }
  pending_.clear();
  Savepoint innermost = std::move(savepoints_.back());
  savepoints_.pop_back();
  if (savepoints_.empty()) {
    settled_.clear();
  } else {
    // A null before-state means the page was not settled before this transaction, so its entry is
    // removed.
    for (auto& [page, before] : innermost.before) {
      if (before) {
        settled_[page] = std::move(before);
      } else {
        settled_.erase(page);
      }
    }
  }
  page_count_ = settled_page_count_ = innermost.page_count;
  ++generation_;
}

}  // namespace mdb
