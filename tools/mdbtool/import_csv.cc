/*
 * Imports a CSV file into a table. The whole file is read and parsed, and its first record becomes
 * the header. The database is opened read-write, and either a new table is made, with column types
 * from --types or inferred from the data, or the header names are mapped onto an existing table's
 * columns. All creating and inserting runs in one transaction, which commits at the end or is
 * rolled back on any failure. The result is the number of data records.
 */
#include "import_csv.h"

#include <map>
#include <optional>
#include <vector>

#include "csv_reader.h"
#include "csv_values.h"
#include "mdb/database.h"
#include "mdb/text/letter_case.h"
#include "platform/error.h"
#include "platform/error_numbers.h"
#include "progress.h"

namespace mdbtool {
namespace {

constexpr const char* kSource = "mdbtool";

[[noreturn]] void Refuse(std::int32_t number, const std::string& what) {
  throw platform::Failure(number, kSource, what);
}

// Where each CSV column goes: its position in the table's row.
struct ColumnMap {
  // positions[i] is the table column that CSV column i fills, and types[i] is that column's type.
  std::vector<std::size_t> positions;  // by CSV column
  std::vector<mdb::ColumnType> types;  // by CSV column
  std::size_t width = 0;               // values in a row of the table
};

std::vector<std::string> HeaderNames(const CsvRecord& header) {
  std::vector<std::string> names;
  for (const CsvField& field : header.fields) names.push_back(field.text);
  // Names are compared with SameLetters, so "Name" and "NAME" count as the same name twice.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty())
      Refuse(platform::err::kInvalidArgument,
             "column " + std::to_string(i + 1) + " of the CSV header has no name");
    for (std::size_t j = 0; j < i; ++j) {
      if (mdb::SameLetters(names[i], names[j])) {
        Refuse(platform::err::kFieldDefinedTwice, "the CSV header names '" + names[i] + "' twice");
      }
    }
  }
  return names;
}

// "Name=Text(50),Qty=Long" as designs by folded column name.
std::map<std::string, mdb::ColumnDesign> GivenTypes(const std::string& types) {
  std::map<std::string, mdb::ColumnDesign> given;
  std::size_t at = 0;
  while (at < types.size()) {
    std::size_t end = types.find(',', at);
    if (end == std::string::npos) end = types.size();
    const std::string entry = types.substr(at, end - at);
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) {
      Refuse(platform::err::kInvalidArgument, "--types: '" + entry + "' is not NAME=TYPE");
    }
    mdb::ColumnDesign design =
        ColumnFromTypeName(entry.substr(0, equals), entry.substr(equals + 1));
    given[mdb::FoldCase(design.name)] = design;
    at = end + 1;
  }
  return given;
}

bool TableExists(const mdb::Database& db, const std::string& name) {
  // System tables count as well, so a name one of them holds is treated as existing.
  for (const mdb::CatalogEntry* entry : db.Tables(/*include_system=*/true)) {
    if (mdb::SameLetters(entry->name, name)) return true;
  }
  return false;
}

mdb::TableDesign NewTableDesign(const std::string& table, const std::vector<std::string>& names,
                                const std::vector<CsvRecord>& records, const std::string& types) {
  std::map<std::string, mdb::ColumnDesign> given = GivenTypes(types);
  mdb::TableDesign design;
  design.name = table;
  for (std::size_t c = 0; c < names.size(); ++c) {
    auto found = given.find(mdb::FoldCase(names[c]));
    // A used entry is erased, so whatever remains afterwards names no header column. The header's
    // spelling of the name replaces the one from --types.
    if (found != given.end()) {
      found->second.name = names[c];
      design.columns.push_back(found->second);
      given.erase(found);
      continue;
    }
    std::vector<const CsvField*> fields;
    // Records start at 1, skipping the header. A record shorter than the header adds nothing for
    // the columns it lacks; RowOf refuses it later.
    for (std::size_t r = 1; r < records.size(); ++r) {
      if (c < records[r].fields.size()) fields.push_back(&records[r].fields[c]);
    }
    design.columns.push_back(InferColumn(names[c], fields));
  }
  if (!given.empty()) {
    Refuse(platform::err::kInvalidArgument,
           "--types names '" + given.begin()->second.name + "', which the CSV header does not");
  }
  return design;
}

ColumnMap MapColumns(const mdb::Table& table, const std::vector<std::string>& names) {
  const mdb::TableDefinition& definition = table.definition();
  ColumnMap map;
  map.width = definition.columns.size();
  for (const std::string& name : names) {
    std::optional<std::size_t> position;
    for (std::size_t i = 0; i < definition.columns.size(); ++i) {
      // There is no break, so if more than one column matches, the last one wins.
      if (mdb::SameLetters(definition.columns[i].name, name)) position = i;
    }
    if (!position) {
      Refuse(platform::err::kItemNotFound,
             "table '" + table.name() + "' has no column '" + name + "' (CSV header)");
    }
    map.positions.push_back(*position);
    map.types.push_back(definition.columns[*position].type);
  }
  return map;
}

mdb::Row RowOf(const CsvRecord& record, const ColumnMap& map,
               const std::vector<std::string>& names) {
  const std::string line = "CSV line " + std::to_string(record.line);
  if (record.fields.size() != map.positions.size()) {
    Refuse(platform::err::kInvalidArgument, line + ": " + std::to_string(record.fields.size()) +
                                                " fields where the header has " +
                                                std::to_string(map.positions.size()));
  }
  // Table columns that the CSV does not name stay Null.
  mdb::Row row(map.width, mdb::Null{});
  for (std::size_t c = 0; c < record.fields.size(); ++c) {
    row[map.positions[c]] =
        ValueFromCsv(record.fields[c], map.types[c], line + " column '" + names[c] + "'");
  }
  return row;
}

void InsertRecords(platform::Env& env, mdb::Table& table, const std::vector<CsvRecord>& records,
                   const std::vector<std::string>& names) {
  const ColumnMap map = MapColumns(table, names);
  Progress progress(env, "import", "rows");
  // records holds at least the header here, so total cannot underflow.
  const std::uint64_t total = records.size() - 1;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const mdb::Row row = RowOf(records[r], map, names);
    try {
      table.Insert(row);
    } catch (const platform::Failure& failure) {
      // The number and source are kept; only the text gains the CSV line.
      throw platform::Failure(
          failure.number(), failure.source(),
          "CSV line " + std::to_string(records[r].line) + ": " + failure.description());
    }
    progress.Show(r, total);
  }
}

}  // namespace

std::uint64_t ImportCsv(platform::Env& env, const ImportRequest& request) {
  const std::optional<std::string> text = env.ReadWholeFile(request.csv);
  if (!text) Refuse(platform::err::kFileNotFound, "Cannot read '" + request.csv + "'.");
  const std::vector<CsvRecord> records = ReadCsv(*text, request.csv);
  if (records.empty()) Refuse(platform::err::kInvalidArgument, request.csv + " has no header row");
  const std::vector<std::string> names = HeaderNames(records.front());

  mdb::Database db = mdb::Database::Open(env, request.database, mdb::Access::kReadWrite);
  const bool exists = TableExists(db, request.table);
  // --types describes new columns only, so with an existing table it is refused before the
  // transaction begins.
  if (exists && !request.types.empty()) {
    Refuse(platform::err::kInvalidArgument,
           "--types is for a new table; '" + request.table + "' exists");
  }
  // Nothing reaches the file before the commit; a failure before it leaves
  // the file as it was.
  db.BeginTransaction();
  try {
    // The table is created inside the transaction, so a failed insert rolls the new table back as
    // well.
    if (!exists) db.CreateTable(NewTableDesign(request.table, names, records, request.types));
    mdb::Table table = db.OpenTable(request.table);
    InsertRecords(env, table, records, names);
    db.CommitTransaction();
  } catch (...) {
    try {
      db.RollbackTransaction();
    } catch (const platform::Failure&) {
      // The failure that stopped the import is the one to report.
    }
    throw;
  }
  // The header record is not counted.
  return records.size() - 1;
}

}  // namespace mdbtool
