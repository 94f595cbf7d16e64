/*
 * Implements the Database object over a Connection. Every method but Name first calls
 * connection_->file, so a closed database fails with 3420. SELECT text opens a planned query over
 * the table's snapshot, and other text opens a whole-table recordset. Both are built through
 * RecordsetFactory.
 */
#include "jet/database.h"

#include "jet/connection.h"
#include "jet/errors.h"
#include "jet/query_runner.h"
#include "jet/recordset_state.h"
#include "jet/sql_binder.h"
#include "jet/sql_change.h"
#include "jet/sql_change_parser.h"
#include "jet/sql_ddl.h"
#include "jet/sql_parser.h"

namespace jet {
namespace {

constexpr const char* kSource = dao_source::kDatabase;

Recordset TableRecordset(const std::shared_ptr<Connection>& connection, FileState& file,
                         std::string_view name);
Recordset QueryRecordset(const std::shared_ptr<Connection>& connection, FileState& file,
                         std::string_view sql);

}  // namespace

// Recordset's constructor is private to Database; these helpers build one.
class RecordsetFactory {
 public:
  static Recordset Make(std::unique_ptr<RecordsetState> state) {
    return Recordset(std::move(state));
  }
};

namespace {

Recordset TableRecordset(const std::shared_ptr<Connection>& connection, FileState& file,
                         std::string_view name) {
  std::shared_ptr<CachedTable> table = file.Table(name, kSource);
  // Built once per cached table, one binding per column in stored order: columns ID, Name give
  // (ID,0), (Name,1).
  if (!table->fields) {
    std::vector<FieldBinding> fields;
    const auto& columns = table->table.definition().columns;
    for (std::size_t i = 0; i < columns.size(); ++i) fields.push_back({columns[i].name, i});
    table->fields = std::make_shared<const FieldList>(std::move(fields));
  }
  std::shared_ptr<const FieldList> fields = table->fields;
  return RecordsetFactory::Make(
      std::make_unique<RecordsetState>(connection, std::move(table), std::move(fields)));
}

Recordset QueryRecordset(const std::shared_ptr<Connection>& connection, FileState& file,
                         std::string_view sql) {
  // Table names resolve through file.Table, so an unknown one fails with 3078; plans are kept for
  // reuse.
  QueryPlans::Planned planned =
      file.plans().Plan(sql, [&](std::string_view name) { return file.Table(name, kSource); });
  const sql::BoundQuery& query = *planned.query;
  std::vector<mdb::RowPointer> rows = RunQuery(query, file.Snapshot(*planned.table));
  return RecordsetFactory::Make(std::make_unique<RecordsetState>(
      connection, std::move(planned.table), std::move(planned.fields), std::move(rows)));
}

}  // namespace

// connection_ is declared first, so table_defs_ gets the pointer already moved in, not an empty
// one.
Database::Database(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)), table_defs_(connection_) {}

Recordset Database::OpenRecordset(std::string_view source) {
  FileState& file = connection_->file(kSource);
  // Any text that is not a SELECT is taken as a table name.
  if (sql::IsSelectStatement(source)) return QueryRecordset(connection_, file, source);
  return TableRecordset(connection_, file, source);
}

TableDefs& Database::tabledefs() {
  // Called only for its 3420 check on a closed database.
  connection_->file(kSource);
  return table_defs_;
}

TableDef Database::CreateTableDef(std::string_view name) {
  connection_->file(kSource);
  return TableDef(std::string(name));
}

void Database::Execute(std::string_view sql) {
  FileState& file = connection_->file(kSource);
  if (sql::IsChangeStatement(sql)) {
    // If RunChange throws, the count from the previous Execute stays.
    records_affected_ = RunChange(*this, file, sql);
    return;
  }
  if (sql::IsDdlStatement(sql)) {
    // Cleared before the design change runs, so a failing one still leaves 0.
    records_affected_ = 0;
    sql::ExecuteDdl(file, sql::ParseDdl(sql));
    return;
  }
  if (sql::IsSelectStatement(sql)) {
    ThrowDao(platform::err::kCannotExecuteSelect, kSource,
             "Execute runs statements that change a table; a SELECT is opened as a recordset.");
  }
  ThrowDao(platform::err::kInvalidStatement, kSource,
           "Invalid SQL statement; expected 'ALTER', 'CREATE', 'DELETE', 'DROP', 'INSERT', "
           "'SELECT' or 'UPDATE'.");
}

void Database::Close() {
  // Checked first, so closing an already closed database fails with 3420.
  connection_->file(kSource);
  connection_->Close();
}

const std::string& Database::Name() const {
  // The path is kept in the connection, so Name still answers after Close.
  return connection_->name();
}

}  // namespace jet
