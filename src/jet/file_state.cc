#include "jet/file_state.h"

#include "jet/dao_types.h"
#include "jet/errors.h"
#include "mdb/text/letter_case.h"

namespace jet {

namespace {

// Bounds the spellings of table names kept for a program that uses ever new ones.
constexpr std::size_t kMaxSpellings = 64;

// Opens the database the way mdb::Database::Open(env, path, kReadWrite)
// does and notes its file handle, which gives the stamps after our changes.
mdb::Database OpenNotingHandle(platform::Env& env, const std::string& path,
                               platform::File*& handle) {
  std::unique_ptr<platform::File> file =
      mdb::Database::OpenFile(env, path, mdb::Access::kReadWrite);
  handle = file.get();
  return mdb::Database::Open(env, std::move(file), path);
}

}  // namespace

FileState::FileState(platform::Env& env, std::string path, platform::FileStamp stamp)
    : env_(env),
      path_(std::move(path)),
      stamp_(stamp),
      handle_(nullptr),
      db_(AsDao(dao_source::kEngine, [&] { return OpenNotingHandle(env, path_, handle_); })),
      generation_(db_.pager().generation()) {}

mdb::Database& FileState::db() {
  if (db_.pager().generation() != generation_) {
    // Committed by a connection that does not go through this state.
    DropTables();
    db_.Refresh();
    generation_ = db_.pager().generation();
  }
  return db_;
}

void FileState::DropTables() {
  for (auto& [name, table] : tables_) table->dropped = true;
  tables_.clear();
  by_spelling_.clear();
}

std::shared_ptr<CachedTable> FileState::Table(std::string_view name, std::string_view source) {
  mdb::Database& db = this->db();
  // A program names its tables the same way query after query: a spelling
  // seen before finds the table without folding its letters.
  if (auto spelt = by_spelling_.find(name); spelt != by_spelling_.end()) return spelt->second;
  std::string key = mdb::FoldCase(name);
  auto it = tables_.find(key);
  if (it != tables_.end()) {
    if (by_spelling_.size() < kMaxSpellings) by_spelling_.emplace(std::string(name), it->second);
    return it->second;
  }
  bool known = false;
  for (const mdb::CatalogEntry* entry : db.Tables(/*include_system=*/true)) {
    if (mdb::SameLetters(entry->name, name)) known = true;
  }
  if (!known) {
    ThrowDao(platform::err::kInputTableNotFound, source,
             "The database engine cannot find the input table or query '" + std::string(name) +
                 "'. Make sure that it exists and that its name is spelled correctly.");
  }
  auto table = std::make_shared<CachedTable>(AsDao(source, [&] { return db.OpenTable(name); }));
  tables_.emplace(std::move(key), table);
  if (by_spelling_.size() < kMaxSpellings) by_spelling_.emplace(std::string(name), table);
  return table;
}

TableSnapshot& FileState::Snapshot(CachedTable& table) {
  db();  // drops the tables when the file changed elsewhere
  if (!table.snapshot) {
    table.snapshot =
        AsDao(dao_source::kDatabase, [&] { return std::make_unique<TableSnapshot>(table.table); });
    table.snapshot->SetSerial(++snapshots_made_);
  }
  return *table.snapshot;
}

void FileState::BeginTransaction() {
  AsDao(dao_source::kWorkspace, [&] { db_.BeginTransaction(); });
}

void FileState::CommitTransaction() {
  // A failed commit leaves the file as it was and raises the pager's
  // generation, so that the next use drops the snapshots of rows the file
  // does not hold.
  AsDao(dao_source::kWorkspace, [&] { db_.CommitTransaction(); });
  AfterRowChange();
}

void FileState::RollbackTransaction() {
  // The rollback raises the pager's generation: the next use reads the
  // catalog again and drops the snapshots.
  AsDao(dao_source::kWorkspace, [&] { db_.RollbackTransaction(); });
}

void FileState::RequireWritable(std::string_view source) const {
  if (!db_.shared_pager()->writable()) {
    ThrowDao(platform::err::kReadOnly, source,
             "Cannot update: the database '" + path_ + "' is open for reading only.");
  }
}

// A table filled from empty keeps its rows from the first one on, as they
// are stored, so that a query after the filling need not read them back. A
// table that cannot be read now is left to be read by the query, which then
// reports what is wrong with it.
void FileState::KeepRowsFromEmpty(CachedTable& table) {
  if (table.snapshot || table.table.definition().row_count != 0) return;
  try {
    table.snapshot = std::make_unique<TableSnapshot>(table.table);
    table.snapshot->SetSerial(++snapshots_made_);
  } catch (const platform::Failure&) {
  }
}

void FileState::KeepInSnapshot(CachedTable& table, mdb::RowPointer at, mdb::Row stored) {
  if (table.snapshot) table.snapshot->Store(at, std::move(stored));
}

// The stamp is taken right after our change, from the handle: a change by
// another program after it still shows at the next open. Inside a
// transaction a change settles in memory and leaves the file as it was, so
// the stamp stays.
void FileState::AfterRowChange() {
  generation_ = db_.pager().generation();
  if (db_.pager().transaction_depth() > 0) return;
  std::optional<platform::FileStamp> now = handle_->Stamp();
  if (!now) now = env_.Stat(path_);
  if (now) stamp_ = *now;
}

void FileState::AfterSchemaChange() {
  DropTables();
  AfterRowChange();
}

mdb::RowPointer FileState::Insert(CachedTable& table, const mdb::Row& row,
                                  std::string_view source) {
  db();
  RequireWritable(source);
  KeepRowsFromEmpty(table);
  mdb::Row stored;
  mdb::RowPointer at = AsDao(source, [&] { return table.table.Insert(row, &stored); });
  AfterRowChange();
  KeepInSnapshot(table, at, std::move(stored));
  return at;
}

void FileState::Update(CachedTable& table, mdb::RowPointer at, const mdb::Row& row,
                       std::span<const std::size_t> changed, std::string_view source) {
  db();
  RequireWritable(source);
  mdb::Row stored;
  AsDao(source, [&] { table.table.UpdateColumns(at, row, changed, &stored); });
  AfterRowChange();
  if (table.snapshot) table.snapshot->StoreChanged(at, stored, changed);
}

void FileState::Delete(CachedTable& table, mdb::RowPointer at, std::string_view source) {
  db();
  RequireWritable(source);
  AsDao(source, [&] { table.table.Delete(at); });
  AfterRowChange();
  if (table.snapshot) table.snapshot->Remove(at);
}

// A change of the schema: refused on a read-only file, failures with the
// given source, and everything kept of the old schema dropped afterwards.
void FileState::ChangeSchema(std::string_view source,
                             const std::function<void(mdb::Database&)>& change) {
  mdb::Database& db = this->db();
  RequireWritable(source);
  AsDao(source, [&] { change(db); });
  AfterSchemaChange();
}

void FileState::CreateTable(const mdb::TableDesign& design, std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.CreateTable(design); });
}

void FileState::DeleteTable(std::string_view name, std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.DeleteTable(name); });
}

void FileState::RenameColumn(std::string_view table, std::string_view from, std::string_view to,
                             std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.RenameColumn(table, from, to); });
}

void FileState::AddColumn(std::string_view table, const mdb::ColumnDesign& column,
                          std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.AddColumn(table, column); });
}

void FileState::DeleteColumn(std::string_view table, std::string_view column,
                             std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.DeleteColumn(table, column); });
}

void FileState::CreateIndex(std::string_view table, const mdb::IndexDesign& index,
                            std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.CreateIndex(table, index); });
}

void FileState::DeleteIndex(std::string_view table, std::string_view index,
                            std::string_view source) {
  ChangeSchema(source, [&](mdb::Database& db) { db.DeleteIndex(table, index); });
}

}  // namespace jet
