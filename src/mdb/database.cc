/*
 * Opens a database file and reads it through a Pager that several connections can share. OpenFile
 * checks the path, opens the file for writing when asked and possible (otherwise for reading), and
 * puts back any leftover journal before any page is read. OpenPager checks the file size against
 * the detected page size and builds the Pager. Open(pager) then parses page 0 and reads the
 * catalog. Database and Table each remember the pager generation they last read at, and through
 * Refresh they read the catalog or definition again only when that generation has moved.
 */
#include "mdb/database.h"

#include <algorithm>

#include "mdb/base/errors.h"
#include "mdb/schema/column_properties.h"
#include "mdb/table/record.h"
#include "mdb/table/table_scan.h"
#include "mdb/text/letter_case.h"

namespace mdb {
namespace {

// For example, with 4096-byte pages a file must hold at least 12288 bytes.
constexpr std::uint32_t kLeastPages = 3;  // header, global usage map, catalog

}  // namespace

std::unique_ptr<platform::File> Database::OpenFile(platform::Env& env, std::string_view path,
                                                   Access access) {
  // Checked first, so a missing path is reported as kCouldNotFindFile before any open is tried.
  if (!env.IsOrdinaryFile(path)) {
    ThrowFailure(platform::err::kCouldNotFindFile,
                 "Could not find file '" + std::string(path) + "'.");
  }
  std::unique_ptr<platform::File> file;
  if (access == Access::kReadWrite) {
    // A platform::Failure from the write open is swallowed; file stays null and the read open
    // below takes over.
    try {
      file = env.OpenFile(path, platform::OpenMode::kReadWrite);
    } catch (const platform::Failure&) {
      // Not writable here (read-only file, medium or share): read it, and
      // let every change fail with 3027.
    }
  }
  // Reached for kRead, or when the write open failed; a failure here is not caught.
  if (!file) file = env.OpenFile(path, platform::OpenMode::kRead);
  // Recovery runs before anything reads a page, so the header and catalog are read as the journal
  // leaves them.
  RecoverFromJournal(env, JournalPathFor(path), *file, path);
  return file;
}

std::shared_ptr<Pager> Database::OpenPager(platform::Env& env, std::string_view path,
                                           Access access) {
  // The journal site uses the same path that OpenFile recovered from, so later commits write their
  // journal where an interrupted one would be found.
  return OpenPager(OpenFile(env, path, access), std::string(path),
                   JournalSite{&env, JournalPathFor(path)});
}

Database Database::Open(platform::Env& env, std::unique_ptr<platform::File> file,
                        std::string path) {
  JournalSite site{&env, JournalPathFor(path)};
  return Open(OpenPager(std::move(file), std::move(path), std::move(site)));
}

void Database::RecoverFromJournal(platform::Env& env, const std::string& journal,
                                  platform::File& file, std::string_view path) {
  if (!env.Stat(journal)) return;
  // An empty result means a journal file exists but has nothing to put back; only a hot journal on
  // a file that cannot be written is an error.
  std::optional<HotJournal> hot = ReadHotJournal(env, journal, file);
  if (hot && !file.Writable()) {
    ThrowFailure(platform::err::kCorruptDatabase,
                 "The database '" + std::string(path) +
                     "' has an unfinished change: its journal '" + journal +
                     "' must be put back first, which needs the database open for writing.");
  }
  if (!file.Writable()) return;  // a journal that is not applied changes nothing
  // If ApplyJournal throws, RemoveFile is not reached and the journal stays for the next open.
  if (hot) ApplyJournal(*hot, file);
  try {
    env.RemoveFile(journal);
  } catch (const platform::Failure&) {
    // Put back (or never applicable): a leftover is recognised as such.
  }
}

std::shared_ptr<Pager> Database::OpenPager(std::unique_ptr<platform::File> file, std::string name,
                                           std::optional<JournalSite> journal) {
  std::uint64_t size = file->Size();
  // Only the first kHeaderProbeSize bytes, or the whole file when it is smaller, are needed to
  // detect the format; an empty file gives an empty probe and skips the read.
  std::vector<std::byte> probe(std::min<std::uint64_t>(size, kHeaderProbeSize));
  if (!probe.empty()) file->Read(0, probe);
  const Format& format = DetectFormat(probe, name);
  // With 2048-byte pages: 6144 bytes passes (three pages), 6000 fails as not a whole number of
  // pages, and 4096 fails as fewer than kLeastPages.
  if (size < std::uint64_t{format.page_size} * kLeastPages || size % format.page_size != 0) {
    ThrowFailure(platform::err::kCorruptDatabase,
                 "The database '" + name + "' is truncated: " + std::to_string(size) +
                     " bytes is not a whole number of " + std::to_string(format.page_size) +
                     "-byte pages (at least " + std::to_string(kLeastPages) + ").");
  }
  return std::make_shared<Pager>(std::move(file), std::move(name), format, std::move(journal));
}

Database Database::Open(platform::Env& env, std::string_view path, Access access) {
  return Open(OpenPager(env, path, access));
}

Database Database::Open(std::unique_ptr<platform::File> file, std::string name) {
  return Open(OpenPager(std::move(file), std::move(name)));
}

Database Database::Open(std::shared_ptr<Pager> pager) {
  PageRef page0 = pager->Read(0, 0);
  DatabaseHeader header = ParseHeader(*page0, pager->file_name());
  Database db(std::move(pager), header);
  // This runs after construction because it inspects the catalog the constructor has already read.
  RequireSystemTables(*db.pager_, db.catalog_);
  return db;
}

Database::Database(std::shared_ptr<Pager> pager, DatabaseHeader header)
    : pager_(std::move(pager)),
      generation_(pager_->generation()),
      header_(header),
      text_(*header.format, header.code_page),
      catalog_(ReadCatalog(*pager_, text_)) {}

void Database::Refresh() {
  // Equal generations mean no connection on this pager has changed the file since the catalog was
  // read.
  if (generation_ == pager_->generation()) return;
  catalog_ = ReadCatalog(*pager_, text_);
  generation_ = pager_->generation();
}

std::vector<const CatalogEntry*> Database::Tables(bool include_system) const {
  std::vector<const CatalogEntry*> out;
  for (const auto& e : catalog_) {
    if (e.kind == ObjectKind::kTable && (include_system || !e.system)) out.push_back(&e);
  }
  return out;
}

const CatalogEntry& Database::Find(std::string_view name) const {
  for (const auto& e : catalog_) {
    // kOther entries are skipped, so only tables and queries match, and the first match in catalog
    // order wins.
    if (e.kind != ObjectKind::kOther && SameLetters(e.name, name)) return e;
  }
  ThrowFailure(
      platform::err::kObjectNotFound,
      "The database '" + file_name() + "' has no table or query '" + std::string(name) + "'.");
}

Table Database::OpenTable(std::string_view name) {
  Refresh();
  const CatalogEntry& entry = Find(name);
  // Find also matches queries and linked tables; only the local table kind can be opened here.
  if (entry.kind != ObjectKind::kTable) {
    ThrowFailure(platform::err::kItemNotFound,
                 "'" + entry.name + "' in '" + file_name() + "' is a " +
                     std::string(ObjectKindName(entry.kind)) + ", not a local table.");
  }
  TableDefinition definition = ReadTableDefinition(*pager_, text_, entry.table_page);
  ReadColumnProperties(*pager_, text_, definition);
  return Table(*this, entry.name, std::move(definition));
}

void Table::Refresh() {
  // The check mirrors Database::Refresh; kUnknownGeneration never equals a real generation, so it
  // forces a reread.
  if (generation_ == db_->pager().generation()) return;
  definition_ = ReadTableDefinition(db_->pager(), db_->text(), definition_.page);
  ReadColumnProperties(db_->pager(), db_->text(), definition_);
  // Read from changes not yet committed: read again once they are settled.
  generation_ = db_->pager().pending() ? kUnknownGeneration : db_->pager().generation();
}

void Table::Scan(const std::function<void(RowPointer, Row&&)>& visit) {
  Refresh();
  // ScanRows passes raw record bytes; each record is decoded with the current definition before
  // visit sees it.
  ScanRows(db_->pager(), definition_, [&](RowPointer at, const ByteView& bytes) {
    visit(at, DecodeRecord(definition_, db_->pager(), db_->text(), bytes));
  });
}

std::vector<Row> Table::ReadAll() {
  std::vector<Row> rows;
  Scan([&](RowPointer, Row&& row) { rows.push_back(std::move(row)); });
  return rows;
}

std::optional<Row> Table::ReadRow(RowPointer at) {
  Refresh();
  // keep holds the page that the returned bytes point into, so the ByteView stays valid until
  // DecodeRecord has finished.
  PageRef keep;
  std::optional<ByteView> bytes = ResolveRow(db_->pager(), at, definition_.page, keep);
  if (!bytes) return std::nullopt;
  return DecodeRecord(definition_, db_->pager(), db_->text(), *bytes);
}

}  // namespace mdb
