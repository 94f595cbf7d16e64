#pragma once
// The rollback journal: before a commit overwrites pages of a database in
// place, the pages' original bytes and the file's original size are written
// to "<database>-journal" beside it and synced. Once the database's new
// pages are synced, the journal is emptied and removed. A journal that is
// still there when the database is opened means a commit was cut short (a
// crash, a power loss): its pages are put back first, which returns the
// file to its state before that commit.
//
// A journal is applied only when it is whole and belongs to the file: its
// size, the checksums of its header and of every page, its page size, and
// the database's first page and size must all agree. Anything else (a
// journal torn before its sync, one of another file, one cut short or
// lengthened) is never applied. docs/format/journal.md gives the layout.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mdb/pager/page_buffer.h"
#include "platform/env.h"

namespace mdb {

// The journal's path for a database path.
std::string JournalPathFor(std::string_view database_path);

// Where a pager keeps the journal of its database.
struct JournalSite {
  platform::Env* env = nullptr;
  std::string path;
};

// A page as it was before the commit that overwrites it.
struct OriginalPage {
  std::uint32_t page = 0;
  PageRef bytes;
};

// What a commit writes before it touches the database.
struct JournalContent {
  std::uint32_t page_size = 0;
  std::uint64_t database_size = 0;   // bytes, before the commit
  std::uint32_t first_page_crc = 0;  // CRC-32 of page 0 before the commit
  std::vector<OriginalPage> pages;
};

// A journal written and synced for one commit; Finish invalidates it.
class OpenJournal {
 public:
  // Writes the journal (replacing a file at the path) and syncs it. On
  // failure it removes what it wrote and throws the failure.
  static OpenJournal Write(const JournalSite& site, const JournalContent& content);

  OpenJournal(OpenJournal&&) = default;
  OpenJournal& operator=(OpenJournal&&) = default;
  ~OpenJournal();

  // The commit is durable: empties the journal (a journal of zero bytes is
  // never applied) and removes it; failures are ignored, since an emptied
  // or leftover journal is recognised and never applied.
  void Finish() noexcept;
  // The commit was undone in place and synced: same as Finish.
  void Discard() noexcept { Finish(); }

 private:
  OpenJournal(JournalSite site, std::unique_ptr<platform::File> file)
      : site_(std::move(site)), file_(std::move(file)) {}

  JournalSite site_;
  std::unique_ptr<platform::File> file_;
};

// The pages of a journal found whole and belonging to the database.
struct HotJournal {
  JournalContent content;
};

// Reads the journal at `journal_path` and checks it against the database
// file: the journal to apply, or nullopt when there is none or it must not
// be applied (`why` then says why, when a file was there).
std::optional<HotJournal> ReadHotJournal(platform::Env& env, std::string_view journal_path,
                                         platform::File& database, std::string* why = nullptr);

// Puts the journal's pages back, gives the file its old size and syncs it.
void ApplyJournal(const HotJournal& journal, platform::File& database);

// CRC-32 of a page as the journal records it for the first page.
std::uint32_t PageCrc(std::span<const std::byte> page);

}  // namespace mdb
