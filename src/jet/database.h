#pragma once
// A DAO Database: recordsets, table definitions, close.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/recordset.h"
#include "jet/table_def.h"

namespace jet {

class Connection;  // the open file and its caches, shared with recordsets

// The TableDefs collection of a database.
class TableDefs {
 public:
  std::int16_t Count();
  TableDef& Item(std::int16_t position);  // 3265 out of range
  TableDef& Item(std::string_view name);  // letter case ignored; 3265 when none
  void Delete(std::string_view name);     // 3265 when none
  void Append(TableDef definition);       // creates the table: 3010 when it exists
  void Refresh();
  // Delete, Append and Refresh invalidate references to items taken before.
  // Walk in catalog order (user tables and system tables, as DAO lists them).
  std::vector<TableDef>::iterator begin();
  std::vector<TableDef>::iterator end();

 private:
  friend class Database;
  explicit TableDefs(std::shared_ptr<Connection> connection);
  // A definition of a stored table, its fields and indexes read on first use.
  static TableDef StoredTableDef(const std::string& name,
                                 const std::shared_ptr<Connection>& connection);
  std::shared_ptr<Connection> connection_;
  std::vector<TableDef> items_;
  bool loaded_ = false;
};

class Database {
 public:
  // A table name gives a table-type recordset (exact count, stored order); a
  // SELECT gives an updatable dynaset.
  // Names a table or query that is not there: 3078.
  Recordset OpenRecordset(std::string_view source);
  TableDefs& tabledefs();  // db.TableDefs
  TableDef CreateTableDef(std::string_view name);
  // db.Execute: a statement that changes the rows of a table (INSERT,
  // UPDATE, DELETE, each one transaction; see sql_change.h) or its design
  // (ALTER TABLE ... ADD/DROP COLUMN, CREATE INDEX, DROP INDEX; see
  // sql_ddl.h). A SELECT is refused with 3065, any other text with 3129.
  void Execute(std::string_view sql);
  // The rows the last Execute added, changed or deleted (0 for a change of
  // design).
  std::int32_t RecordsAffected() const { return records_affected_; }
  void Close();
  const std::string& Name() const;

 private:
  friend class Engine;
  explicit Database(std::shared_ptr<Connection> connection);
  std::shared_ptr<Connection> connection_;
  TableDefs table_defs_;
  std::int32_t records_affected_ = 0;
};

}  // namespace jet
