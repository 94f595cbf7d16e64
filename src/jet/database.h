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
  // db.Execute: a statement that changes a table's design (ALTER TABLE ...
  // ADD/DROP COLUMN, CREATE INDEX, DROP INDEX); any other statement fails
  // with 3129.
  void Execute(std::string_view sql);
  void Close();
  const std::string& Name() const;

 private:
  friend class Engine;
  explicit Database(std::shared_ptr<Connection> connection);
  std::shared_ptr<Connection> connection_;
  TableDefs table_defs_;
};

}  // namespace jet
