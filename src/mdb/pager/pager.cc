#include "mdb/pager/pager.h"

#include <algorithm>
#include <utility>

#include "mdb/base/errors.h"

namespace mdb {

Pager::Pager(std::unique_ptr<platform::File> file, std::string file_name, const Format& format)
    : file_(std::move(file)),
      file_name_(std::move(file_name)),
      format_(&format),
      page_count_(static_cast<std::uint32_t>(file_->Size() / format.page_size)),
      file_page_count_(page_count_),
      writable_(file_->Writable()) {}

PageRef Pager::Read(std::uint32_t page, std::uint32_t referring_page) {
  if (auto changed = pending_.find(page); changed != pending_.end()) return changed->second;
  if (auto hit = cache_.find(page); hit != cache_.end()) return hit->second;
  if (page >= page_count_) {
    ThrowCorrupt(Where{file_name_, referring_page}, "it refers to page " + std::to_string(page) +
                                                        " beyond the end of the file (" +
                                                        std::to_string(page_count_) + " pages)");
  }
  auto buffer = std::make_shared<PageBuffer>(format_->page_size);
  file_->Read(std::uint64_t{page} * format_->page_size, *buffer);
  ++file_reads_;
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

PageBuffer& Pager::Pending(std::uint32_t page, bool zero_filled) {
  if (auto changed = pending_.find(page); changed != pending_.end()) {
    if (zero_filled) std::fill(changed->second->begin(), changed->second->end(), std::byte{0});
    return *changed->second;
  }
  std::shared_ptr<PageBuffer> copy;
  if (zero_filled) {
    copy = std::make_shared<PageBuffer>(format_->page_size);
  } else {
    copy = std::make_shared<PageBuffer>(*Read(page, page));
  }
  return *pending_.emplace(page, std::move(copy)).first->second;
}

PageBuffer& Pager::Modify(std::uint32_t page) {
  RequireWritable();
  return Pending(page, false);
}

PageBuffer& Pager::Clear(std::uint32_t page) {
  RequireWritable();
  return Pending(page, true);
}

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

void Pager::Restore(const std::vector<std::pair<std::uint32_t, PageRef>>& originals,
                    std::uint64_t old_size) noexcept {
  for (const auto& [page, bytes] : originals) {
    try {
      file_->Write(std::uint64_t{page} * format_->page_size, *bytes);
    } catch (...) {
      // Keep putting back the others; the first failure is what is reported.
    }
  }
  try {
    file_->Truncate(old_size);
    file_->Sync();
  } catch (...) {
  }
}

PageRef Pager::Original(std::uint32_t page) {
  if (auto hit = cache_.find(page); hit != cache_.end()) return hit->second;
  auto original = std::make_shared<PageBuffer>(format_->page_size);
  file_->Read(std::uint64_t{page} * format_->page_size, *original);
  return original;
}

void Pager::Commit() {
  RequireWritable();
  if (pending_.empty()) return;
  const std::uint64_t old_size = std::uint64_t{file_page_count_} * format_->page_size;
  std::vector<std::pair<std::uint32_t, PageRef>> originals;
  originals.reserve(pending_.size());
  try {
    for (const auto& [page, bytes] : pending_) {
      const std::uint64_t offset = std::uint64_t{page} * format_->page_size;
      if (page < file_page_count_) originals.emplace_back(page, Original(page));
      file_->Write(offset, *bytes);
    }
  } catch (...) {
    Restore(originals, old_size);
    Discard();
    throw;
  }
  for (auto& [page, bytes] : pending_) cache_[page] = std::move(bytes);
  pending_.clear();
  file_page_count_ = page_count_;
  ++generation_;
  unsynced_ = true;
}

void Pager::Flush() {
  if (!unsynced_) return;
  file_->Sync();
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

void Pager::Discard() {
  pending_.clear();
  page_count_ = file_page_count_;
}

std::uint64_t Pager::generation() const {
  return generation_;
}

}  // namespace mdb
