#pragma once
// An open Jet database: its header, catalog and tables, and the changes a
// DAO program makes to them.
//
// Opening reads the header page and the catalog; a table's definition is
// read when the table is opened and its rows when they are asked for.
// Every change is one operation: outside a transaction it is in the file
// when the call returns, or, when it fails, leaves the file exactly as it was
// (see WriteScope); inside one it is kept until the transaction commits.
// Opened through an Env, a database is written through a rollback journal,
// and opening one puts back a journal left by a commit cut short (see
// pager/rollback_journal.h). Several Database objects may share one Pager
// (connections to one file); each reads its catalog again when another has
// changed the file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mdb/base/row_pointer.h"
#include "mdb/base/value.h"
#include "mdb/pager/pager.h"
#include "mdb/pages/header.h"
#include "mdb/schema/catalog.h"
#include "mdb/table/table_definition.h"
#include "mdb/table/table_design.h"
#include "mdb/text/text_codec.h"
#include "platform/env.h"

namespace mdb {

class Table;

enum class Access { kRead, kReadWrite };

class Database {
 public:
  // Opens the file at path (3024 when there is none). kReadWrite falls back
  // to reading when the file cannot be opened for writing; changes then fail
  // with 3027. A journal left beside the file by a commit cut short is put
  // back first; opening for reading only then fails with 3049.
  static Database Open(platform::Env& env, std::string_view path, Access access = Access::kRead);
  // Opens an already opened file; name is used in messages.
  static Database Open(std::unique_ptr<platform::File> file, std::string name);
  // The file at path opened the way Open(env, path, access) opens it (a
  // journal left beside it put back first).
  static std::unique_ptr<platform::File> OpenFile(platform::Env& env, std::string_view path,
                                                  Access access);
  // A file that OpenFile opened, written through its journal at path.
  static Database Open(platform::Env& env, std::unique_ptr<platform::File> file, std::string path);
  // A pager for a file, to be shared by several connections.
  static std::shared_ptr<Pager> OpenPager(platform::Env& env, std::string_view path, Access access);
  // A pager for an already opened file (kept writable when the file is),
  // journaled at the site when one is given.
  static std::shared_ptr<Pager> OpenPager(std::unique_ptr<platform::File> file, std::string name,
                                          std::optional<JournalSite> journal = std::nullopt);
  // A connection over a shared pager.
  static Database Open(std::shared_ptr<Pager> pager);
  // Puts back the journal of a commit cut short, or removes a journal that
  // must not be applied, when the file is writable; for a file open for
  // reading only, fails with 3049 when a journal would have to be put back.
  static void RecoverFromJournal(platform::Env& env, const std::string& journal,
                                 platform::File& file, std::string_view path);
  // Who a new database is made as: the Jet engine alone, as a program makes
  // one through DAO or ADOX, or Access, which adds the database properties
  // and documents other programs look for (schema/database_properties.h).
  enum class Maker { kJet, kAccess };
  // Creates a new, empty database at path (replacing nothing: 3204 when a
  // file is there) with the system tables Jet writes for a new database.
  // Made by Access, its title is `title`, or when that is empty the file's
  // name without folder and extension.
  static Database Create(platform::Env& env, std::string_view path, JetVersion version,
                         Maker maker = Maker::kJet, std::string_view title = {});

  // --- Changes (each one operation, committed when it returns) ----------

  // 3010 when a table of that name (letter case ignored) exists; 3191 when
  // two columns share a name; 3125 for an invalid name.
  void CreateTable(const TableDesign& design);
  // Deletes a local table and gives all its pages back (3011 when none).
  void DeleteTable(std::string_view name);
  // Renames a column of a table, also in its stored properties; 3191 when
  // the table already has a column of the new name, 3265 when it has no
  // column `from`.
  void RenameColumn(std::string_view table, std::string_view from, std::string_view to);
  // Adds a column after the last one of a local table; the rows it holds
  // read Null there (No for Yes/No; an autonumber column numbers them).
  // 3191 when the table has a column of the name, 3314 for a required column
  // while the table holds rows, 3027 for a system table.
  void AddColumn(std::string_view table, const ColumnDesign& column);
  // Deletes a column and its values from every row; 3265 when there is
  // none, 3280 while an index uses it.
  void DeleteColumn(std::string_view table, std::string_view column);
  // Adds an index, built from the rows the table holds: 3284 when the
  // table has an index of the name, 3283 for a second primary key, 3022 for
  // a duplicate key in a unique index, 3058 for Null where the index
  // requires a value (primary key or required index).
  void CreateIndex(std::string_view table, const IndexDesign& index);
  // Deletes an index and gives its pages back; 3265 when there is none,
  // 3303 for an index a relationship needs.
  void DeleteIndex(std::string_view table, std::string_view index);

  // --- Transactions (of the pager, shared by its connections) -----------
  // Changes between BeginTransaction and CommitTransaction reach the file
  // together or not at all; RollbackTransaction forgets them. They nest
  // (3003 beyond five); commit or rollback with none open fails with 3034.
  void BeginTransaction() { pager_->BeginTransaction(); }
  void CommitTransaction() { pager_->CommitTransaction(); }
  void RollbackTransaction() { pager_->RollbackTransaction(); }

  const DatabaseHeader& header() const { return header_; }
  const Format& format() const { return *header_.format; }
  const std::vector<CatalogEntry>& catalog() const { return catalog_; }
  const std::string& file_name() const { return pager_->file_name(); }

  // Local tables in catalog order; system tables too when asked.
  std::vector<const CatalogEntry*> Tables(bool include_system = false) const;
  // The catalog entry of a table or query name (letter case ignored); 3011
  // when there is none.
  const CatalogEntry& Find(std::string_view name) const;
  // Opens a local table (3011 when there is none; a linked table or query is
  // refused with 3265).
  Table OpenTable(std::string_view name);

  Pager& pager() { return *pager_; }
  std::shared_ptr<Pager> shared_pager() const { return pager_; }
  const TextCodec& text() const { return text_; }

  // Reads the catalog again when another connection changed the file.
  void Refresh();

 private:
  Database(std::shared_ptr<Pager> pager, DatabaseHeader header);

  std::shared_ptr<Pager> pager_;
  std::uint64_t generation_ = 0;
  DatabaseHeader header_;
  TextCodec text_;
  std::vector<CatalogEntry> catalog_;
};

class Table {
 public:
  const std::string& name() const { return name_; }
  const TableDefinition& definition() const { return definition_; }

  // Every live row in stored order.
  void Scan(const std::function<void(RowPointer, Row&&)>& visit);
  std::vector<Row> ReadAll();
  // One row by its address; nullopt when it is deleted.
  std::optional<Row> ReadRow(RowPointer at);

  // --- Changes (each one operation, committed when it returns) ----------
  // A row holds one value per column in definition order; Null for an
  // autonumber column takes the next number. Refusals: 3022 duplicate in a
  // unique index, 3163 value too long for its column, 3315 empty text where
  // not allowed, 3314 Null in a required column, 13 a value of another type.

  // `stored`, when given, receives the row as it is now in the file (what
  // ReadRow gives: each value converted to its column, autonumber and
  // Replication ID filled in), without reading it back.

  // Adds a row; returns its address.
  RowPointer Insert(const Row& row, Row* stored = nullptr);
  // Replaces the row at `at`; the address stays valid (a row that no longer
  // fits its page moves and leaves a pointer behind, as Jet does).
  void Update(RowPointer at, const Row& row, Row* stored = nullptr);
  // Update where only the columns listed in `changed` may differ from the
  // stored row: fixed-length values outside every index and autonumber are
  // written over their bytes in place (the same bytes Update writes);
  // anything else goes through Update.
  void UpdateColumns(RowPointer at, const Row& row, std::span<const std::size_t> changed,
                     Row* stored = nullptr);
  // Deletes the row at `at`.
  void Delete(RowPointer at);

  // Reads the definition again when the file changed since it was read.
  void Refresh();

 private:
  friend class Database;
  Table(Database& db, std::string name, TableDefinition definition)
      : db_(&db),
        name_(std::move(name)),
        definition_(std::move(definition)),
        generation_(db.pager().pending() ? kUnknownGeneration : db.pager().generation()) {}

  static constexpr std::uint64_t kUnknownGeneration = ~std::uint64_t{0};
  // Notes that a change of this table, made to the definition in place, went
  // through.
  void Settle();

  Database* db_;
  std::string name_;
  TableDefinition definition_;
  std::uint64_t generation_;  // the pager's generation the definition was read at
};

}  // namespace mdb
