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

bool IsSelect(std::string_view statement) {
  std::size_t at = 0;
  while (at < statement.size() && std::isspace(static_cast<unsigned char>(statement[at]))) ++at;
  constexpr std::string_view kSelect = "SELECT";
  if (statement.size() - at < kSelect.size()) return false;
  for (std::size_t i = 0; i < kSelect.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(statement[at + i])) != kSelect[i]) return false;
  }
  return statement.size() - at == kSelect.size() ||
         !std::isalnum(static_cast<unsigned char>(statement[at + kSelect.size()]));
}

}  // namespace

void RunSqlQuery(platform::Env& env, const std::string& path, const std::string& statement,
                 std::ostream& out) {
  if (!IsSelect(statement)) {
    throw platform::Failure(platform::err::kInvalidArgument, "mdbtool",
                            "sql runs SELECT statements only; INSERT, UPDATE and DELETE are "
                            "not offered yet");
  }
  jet::Engine engine(env);
  jet::Database db = engine.OpenDatabase(path);
  jet::Recordset rows = db.OpenRecordset(statement);
  const std::int16_t count = rows.FieldCount();
  for (std::int16_t i = 0; i < count; ++i) {
    out << (i ? "," : "") << QuoteCsv(rows.Fields(i).Name());
  }
  out << "\n";
  for (; !rows.EndOfFile(); rows.MoveNext()) {
    for (std::int16_t i = 0; i < count; ++i) {
      out << (i ? "," : "") << ValueToCsv(rows.Fields(i).GetValue());
    }
    out << "\n";
  }
  rows.Close();
  db.Close();
}

}  // namespace mdbtool
