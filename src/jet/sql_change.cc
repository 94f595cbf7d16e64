/*
 * Runs parsed INSERT, UPDATE and DELETE statements through the Recordset interface, so values are
 * converted and checked as field writes convert and check them. RunChange parses first, checks
 * that the file is writable, then wraps the one statement in a transaction; any exception rolls it
 * back and is rethrown. UPDATE and DELETE build a SELECT * with the statement's WHERE text and
 * walk the resulting recordset. INSERT opens the table by name and adds one row.
 */
#include "jet/sql_change.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "jet/database.h"
#include "jet/errors.h"
#include "jet/file_state.h"
#include "jet/sql_change_parser.h"
#include "mdb/text/letter_case.h"

namespace jet {
namespace {

constexpr const char* kSource = dao_source::kDatabase;

// Index of the first field whose name matches, ignoring letter case, or nullopt when none does.
std::optional<std::int16_t> FieldNamed(Recordset& rows, std::string_view name) {
  for (std::int16_t i = 0; i < rows.FieldCount(); ++i) {
    if (mdb::SameLetters(rows.Fields(i).Name(), name)) return i;
  }
  return std::nullopt;
}

// The rows the statement's WHERE selects, as an updatable recordset.
Recordset RowsWhere(Database& db, const std::string& table, const std::string& where) {
  // The table name is bracketed so that names with spaces or reserved words still parse; the WHERE
  // text is appended exactly as written, for the SELECT parser to read.
  std::string select = "SELECT * FROM [" + table + "]";
  if (!where.empty()) select += " WHERE " + where;
  return db.OpenRecordset(select);
}

std::int32_t Insert(Database& db, const sql::InsertStatement& statement) {
  Recordset rows = db.OpenRecordset(statement.table);
  std::vector<std::int16_t> fields;
  // Without a column list, the values go to every field in recordset order, so a table of three
  // fields needs exactly three values.
  if (statement.columns.empty()) {
    for (std::int16_t i = 0; i < rows.FieldCount(); ++i) fields.push_back(i);
  }
  for (const std::string& column : statement.columns) {
    std::optional<std::int16_t> field = FieldNamed(rows, column);
    if (!field) {
      ThrowDao(platform::err::kUnknownInsertField, kSource,
               "INSERT INTO names the field '" + column + "', which the table '" + statement.table +
                   "' does not have.");
    }
    fields.push_back(*field);
  }
  // Checked before AddNew, so a count mismatch adds nothing.
  if (fields.size() != statement.values.size()) {
    ThrowDao(platform::err::kValueCountMismatch, kSource,
             "INSERT INTO gives " + std::to_string(statement.values.size()) + " values for " +
                 std::to_string(fields.size()) + " fields.");
  }
  rows.AddNew();
  for (std::size_t i = 0; i < fields.size(); ++i)
    rows.Fields(fields[i]).SetValue(statement.values[i]);
  rows.Update();
  rows.Close();
  // An INSERT that reaches this point always reports exactly one row.
  return 1;
}

std::int32_t Update(Database& db, const sql::UpdateStatement& statement) {
  Recordset rows = RowsWhere(db, statement.table, statement.where);
  std::vector<std::int16_t> fields;
  // Unknown names are counted rather than thrown at once, so the message gives their total. Field
  // 0 fills the slot only to keep fields aligned with assignments, and it is never written because
  // the throw comes first.
  std::int32_t unknown = 0;
  for (const sql::Assignment& assignment : statement.assignments) {
    std::optional<std::int16_t> field = FieldNamed(rows, assignment.column);
    if (!field) ++unknown;
    fields.push_back(field.value_or(0));
  }
  if (unknown > 0) {
    ThrowDao(platform::err::kTooFewParameters, kSource,
             "Too few parameters. Expected " + std::to_string(unknown) + ".");
  }
  std::int32_t changed = 0;
  // Each row is edited and stored in turn; if one fails, the rows before it stay changed until
  // RunChange rolls back.
  for (; !rows.EndOfFile(); rows.MoveNext()) {
    rows.Edit();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      rows.Fields(fields[i]).SetValue(statement.assignments[i].value);
    }
    rows.Update();
    ++changed;
  }
  rows.Close();
  return changed;
}

std::int32_t Delete(Database& db, const sql::DeleteStatement& statement) {
  Recordset rows = RowsWhere(db, statement.table, statement.where);
  std::int32_t deleted = 0;
  // Counts each row the recordset visits as one deletion.
  for (; !rows.EndOfFile(); rows.MoveNext()) {
    rows.Delete();
    ++deleted;
  }
  rows.Close();
  return deleted;
}

}  // namespace

// Parsing comes before the writable check and the transaction, so a syntax error never begins a
// transaction.
std::int32_t RunChange(Database& db, FileState& file, std::string_view sql) {
  const sql::ChangeStatement statement = sql::ParseChange(sql);
  file.RequireWritable(kSource);
  file.BeginTransaction();
  try {
    // The variant holds only the three statement types, so for each instantiation of the lambda
    // exactly one if constexpr branch applies and returns.
    const std::int32_t affected = std::visit(
        [&](const auto& s) -> std::int32_t {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, sql::InsertStatement>) return Insert(db, s);
          if constexpr (std::is_same_v<S, sql::UpdateStatement>) return Update(db, s);
          if constexpr (std::is_same_v<S, sql::DeleteStatement>) return Delete(db, s);
        },
        statement);
    file.CommitTransaction();
    return affected;
  } catch (...) {
    // A failure during rollback is swallowed, so that throw; rethrows the statement's own
    // exception.
    try {
      file.RollbackTransaction();
    } catch (const platform::Failure&) {
      // The failure of the statement is the one to report.
    }
    throw;
  }
}

}  // namespace jet
