/*
 * Runs one SQL statement through the jet engine. Its first word, checked without parsing, sends a
 * SELECT to OpenRecordset and writes the rows as CSV, or sends a change to Execute and writes how
 * many rows it affected. Any other statement is refused with kInvalidArgument before the database
 * is opened.
 */
#include "sql_query.h"

#include <cctype>
#include <string_view>

#include "jet/database.h"
#include "jet/engine.h"
#include "platform/error.h"
#include "platform/error_numbers.h"
#include "value_text.h"

namespace mdbtool {
namespace {

// True when the statement starts with `word` (letter case ignored).
bool StartsWithWord(std::string_view statement, std::string_view word) {
  std::size_t at = 0;
  while (at < statement.size() && std::isspace(static_cast<unsigned char>(statement[at]))) ++at;
  // Only the statement's letters are upper-cased, so `word` must be given in upper case.
  if (statement.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(statement[at + i])) != word[i]) return false;
  }
  // The word must end the statement or be followed by a non-alphanumeric character: "SELECTX" is
  // no SELECT, but "SELECT*" is.
  return statement.size() - at == word.size() ||
         !std::isalnum(static_cast<unsigned char>(statement[at + word.size()]));
}

// The statements that db.Execute runs, by their first word.
bool IsExecutable(std::string_view statement) {
  for (std::string_view word : {"INSERT", "UPDATE", "DELETE", "ALTER", "CREATE", "DROP"}) {
    if (StartsWithWord(statement, word)) return true;
  }
  return false;
}

void WriteRows(jet::Recordset& rows, std::ostream& out) {
  const std::int16_t count = rows.FieldCount();
  for (std::int16_t i = 0; i < count; ++i) {
    out << (i ? "," : "") << QuoteCsv(rows.Fields(i).Name());
  }
  out << "\n";
  // Rows are written from the recordset's current position until EndOfFile, each field read by
  // index as in the header.
  for (; !rows.EndOfFile(); rows.MoveNext()) {
    for (std::int16_t i = 0; i < count; ++i) {
      out << (i ? "," : "") << ValueToCsv(rows.Fields(i).GetValue());
    }
    out << "\n";
  }
}

}  // namespace

void RunSqlQuery(platform::Env& env, const std::string& path, const std::string& statement,
                 std::ostream& out) {
  const bool select = StartsWithWord(statement, "SELECT");
  if (!select && !IsExecutable(statement)) {
    throw platform::Failure(platform::err::kInvalidArgument, "mdbtool",
                            "sql runs SELECT, INSERT, UPDATE, DELETE, ALTER TABLE, CREATE INDEX "
                            "and DROP INDEX statements only");
  }
  jet::Engine engine(env);
  jet::Database db = engine.OpenDatabase(path);
  if (select) {
    jet::Recordset rows = db.OpenRecordset(statement);
    WriteRows(rows, out);
    rows.Close();
  } else {
    db.Execute(statement);
    // A change of design affects no rows and says nothing.
    const bool design = StartsWithWord(statement, "ALTER") || StartsWithWord(statement, "CREATE") ||
                        StartsWithWord(statement, "DROP");
    // ALTER, CREATE and DROP print nothing, so only INSERT, UPDATE and DELETE report a count.
    if (!design) {
      const std::int32_t affected = db.RecordsAffected();
      out << affected << (affected == 1 ? " row" : " rows") << " affected\n";
    }
  }
  db.Close();
}

}  // namespace mdbtool
