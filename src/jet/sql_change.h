#pragma once
// Running INSERT, UPDATE and DELETE statements (see sql_change_parser.h) as
// DAO's Database.Execute runs them: each statement is one transaction, so
// that either every row it touches changes or none does. Rows are found,
// converted and checked as a recordset finds, converts and checks them:
// UPDATE and DELETE work on the rows that the SELECT with the same WHERE
// gives, INSERT and UPDATE write fields as Field.Value does.

#include <cstdint>
#include <string_view>

namespace jet {

class Database;
class FileState;

// Runs the statement on `db`, whose file state is `file`; returns the number
// of rows it added, changed or deleted. Unknown names: 3078 table, 3127
// INSERT field, 3061 UPDATE field (Jet takes it for a parameter); 3346 when
// the values of an INSERT are not as many as its fields.
std::int32_t RunChange(Database& db, FileState& file, std::string_view sql);

}  // namespace jet
