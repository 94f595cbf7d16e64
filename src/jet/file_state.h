#pragma once
// What the engine keeps of one database file while the file's stamp (size,
// last-write time, identity) is unchanged: the shared pager with its page
// cache, the parsed catalog, the definitions of the tables opened so far and
// their row snapshots with lookups. Every change made through it keeps all
// of this in step (a changed row goes into the snapshot as stored, the stamp
// is taken again), so that the next open of the unchanged file and the next
// query cost no parsing. A change of the file that did not come through here
// (another pager's commit) drops the tables.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "jet/cached_table.h"
#include "jet/query_plans.h"
#include "jet/table_snapshot.h"
#include "mdb/database.h"
#include "platform/env.h"

namespace jet {

class FileState {
 public:
  // Opens the file (3024 when there is none, 3343 when it is no database).
  FileState(platform::Env& env, std::string path, platform::FileStamp stamp);

  const std::string& path() const { return path_; }
  const platform::FileStamp& stamp() const { return stamp_; }
  bool writable() const { return db_.shared_pager()->writable(); }
  mdb::Database& db();

  // The local table of a name, letter case ignored (3078 when there is none).
  std::shared_ptr<CachedTable> Table(std::string_view name, std::string_view source);
  // Bound statements kept for reuse on this file.
  QueryPlans& plans() { return plans_; }
  // The table's rows, read on first use.
  TableSnapshot& Snapshot(CachedTable& table);

  // Row changes; each returns when the row is in the file and in the
  // snapshot. Failures keep the engine's number with the given source.
  mdb::RowPointer Insert(CachedTable& table, const mdb::Row& row, std::string_view source);
  // Update: only the columns listed in `changed` differ from the stored row.
  void Update(CachedTable& table, mdb::RowPointer at, const mdb::Row& row,
              std::span<const std::size_t> changed, std::string_view source);
  void Delete(CachedTable& table, mdb::RowPointer at, std::string_view source);

  // Changes of the schema.
  void CreateTable(const mdb::TableDesign& design, std::string_view source);
  void DeleteTable(std::string_view name, std::string_view source);
  void RenameColumn(std::string_view table, std::string_view from, std::string_view to,
                    std::string_view source);
  void AddColumn(std::string_view table, const mdb::ColumnDesign& column, std::string_view source);
  void DeleteColumn(std::string_view table, std::string_view column, std::string_view source);
  void CreateIndex(std::string_view table, const mdb::IndexDesign& index, std::string_view source);
  void DeleteIndex(std::string_view table, std::string_view index, std::string_view source);

  // The file's part of the workspace's transactions; the outermost commit
  // writes the file and takes its stamp again.
  void BeginTransaction();
  void CommitTransaction();
  void RollbackTransaction();

  // 3027 when the file is open for reading only.
  void RequireWritable(std::string_view source) const;

 private:
  void DropTables();
  void AfterRowChange();
  void AfterSchemaChange();
  void ChangeSchema(std::string_view source, const std::function<void(mdb::Database&)>& change);
  void KeepRowsFromEmpty(CachedTable& table);
  // The row as the change stored it, into the table's rows when they are kept.
  void KeepInSnapshot(CachedTable& table, mdb::RowPointer at, mdb::Row stored);

  platform::Env& env_;
  std::string path_;
  platform::FileStamp stamp_;
  platform::File* handle_;  // the open file, owned by db_'s pager
  mdb::Database db_;
  std::uint64_t generation_ = 0;                                // the pager's, as of our last look
  std::uint64_t snapshots_made_ = 0;                            // serials of the table snapshots
  std::map<std::string, std::shared_ptr<CachedTable>> tables_;  // by folded name
  // The same tables by the spellings they were asked for with.
  std::map<std::string, std::shared_ptr<CachedTable>, std::less<>> by_spelling_;
  QueryPlans plans_;
};

}  // namespace jet
