// mdbtool: lists, describes, exports and dumps the tables of a Jet (.mdb)
// database, builds one from a dump, checks a file's consistency, runs SQL
// statements on it, imports CSV files into it and compacts it.

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "build_database.h"
#include "compact.h"
#include "dump_json.h"
#include "import_csv.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "open_for_reading.h"
#include "sql_query.h"
#include "tool_main/tool_main.h"
#include "value_text.h"

namespace {

// Each command opens its own database through this, so every reading command gets the same open
// and journal handling.
mdb::Database OpenDatabase(platform::Env& env, const std::string& path) {
  return mdbtool::OpenDatabaseForReading(env, path);
}

// Entries of kind kOther are never listed, and system tables only with --system; any other kind
// that is not a table follows its name after a tab, in parentheses.
void ListTables(platform::Env& env, const std::string& path, bool system) {
  mdb::Database db = OpenDatabase(env, path);
  for (const auto& e : db.catalog()) {
    bool table = e.kind == mdb::ObjectKind::kTable;
    if (e.kind == mdb::ObjectKind::kOther || (table && e.system && !system)) continue;
    std::cout << e.name;
    if (!table) std::cout << "\t(" << mdb::ObjectKindName(e.kind) << ")";
    std::cout << "\n";
  }
}

void ExportCsv(platform::Env& env, const std::string& path, const std::string& name) {
  mdb::Database db = OpenDatabase(env, path);
  mdb::Table table = db.OpenTable(name);
  // The header row quotes each column name the way the rows' values are quoted, so names holding
  // commas stay one field.
  const auto& columns = table.definition().columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::cout << (i ? "," : "") << mdbtool::QuoteCsv(columns[i].name);
  }
  std::cout << "\n";
  // Each row's values are written in index order, comma-separated like the header, one line per
  // row.
  table.Scan([&](mdb::RowPointer, mdb::Row&& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::cout << (i ? "," : "") << mdbtool::ValueToCsv(row[i]);
    }
    std::cout << "\n";
  });
}

// The definitions as JSON, with every row when with_rows is set.
void Dump(platform::Env& env, const std::string& path, const std::string& only, bool with_rows) {
  mdb::Database db = OpenDatabase(env, path);
  nlohmann::json out = mdbtool::DumpJson(db, only, with_rows);
  // Definitions alone are read by people, so they are indented; dumps stay compact.
  std::cout << (with_rows ? out.dump() : out.dump(2)) << "\n";
}

// Every finding on one line; true when there is none.
bool Check(platform::Env& env, const std::string& path) {
  mdb::Database db = OpenDatabase(env, path);
  // CheckDatabase collects every finding rather than stopping at the first, so all of them are
  // printed.
  std::vector<mdb::Finding> findings = mdb::CheckDatabase(db);
  for (const auto& f : findings) {
    std::cout << f.object << ": page " << f.page << ": " << mdb::FindingKindName(f.kind) << ": "
              << f.problem << "\n";
  }
  // The "clean" line appears only with no findings; the return value becomes exit status 1 in
  // ToolMain otherwise.
  if (findings.empty()) std::cout << path << ": clean\n";
  return findings.empty();
}

void Build(platform::Env& env, const std::string& path, const std::string& json_path,
           const std::string& format) {
  const std::optional<std::string> text = env.ReadWholeFile(json_path);
  // An unreadable JSON file is failure 53 and text that does not parse is failure 5, both raised
  // before any database file is touched.
  if (!text) throw platform::Failure(53, "mdbtool", "Cannot read '" + json_path + "'.");
  // With allow_exceptions false, a parse error yields a discarded value instead of throwing, which
  // is tested next.
  nlohmann::json dump = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (dump.is_discarded()) {
    throw platform::Failure(5, "mdbtool", "'" + json_path + "' holds no valid JSON.");
  }
  // With no --format, version stays empty and BuildDatabase gets nullopt.
  std::optional<mdb::JetVersion> version;
  if (format == "jet3") version = mdb::JetVersion::kJet3;
  if (format == "jet4") version = mdb::JetVersion::kJet4;
  mdbtool::BuildDatabase(env, path, dump, version);
}

void Import(platform::Env& env, const mdbtool::ImportRequest& request) {
  const std::uint64_t rows = mdbtool::ImportCsv(env, request);
  // One row is reported as "1 row", any other count, 0 included, as "N rows".
  std::cout << rows << (rows == 1 ? " row" : " rows") << " imported into " << request.table << "\n";
}

// What a compact into a copy leaves out is named on standard error.
void Compact(platform::Env& env, const std::string& path, const std::string& out) {
  // The list of what is not kept is read from the source file before CompactDatabase runs, and
  // only when compacting into a separate OUT.
  if (!out.empty()) {
    for (const std::string& unkept : mdbtool::NotKeptByCompact(env, path)) {
      env.WriteStandardError("mdbtool: not kept: " + unkept + "\n");
    }
  }
  mdbtool::CompactDatabase(env, path, out);
}

}  // namespace

// Parses the command line, runs the one chosen subcommand against a system Env, and turns a
// platform::Failure into a message on standard error and exit status 1.
int ToolMain(int argc, char** argv) {
  CLI::App app{"Reads, builds and checks Jet (.mdb) databases of Access 97 to 2003."};
  // Paths such as /data/x.mdb are arguments, not Windows-style /options.
  app.allow_windows_style_options(false);
  // Exactly one subcommand is required, so only one of the branches after parsing runs.
  app.require_subcommand(1);
  // These variables are shared by the subcommands that take a FILE or TABLE; only the chosen
  // subcommand fills them.
  std::string file;
  std::string table;
  bool system = false;

  auto* tables = app.add_subcommand("tables", "List the tables (and linked tables, queries)");
  tables->add_option("FILE", file)->required();
  tables->add_flag("--system", system, "Also list the system tables");
  auto* schema = app.add_subcommand("schema", "Describe the tables as JSON");
  schema->add_option("FILE", file)->required();
  schema->add_option("TABLE", table);
  auto* exporter = app.add_subcommand("export", "Write a table as CSV with a header row");
  exporter->add_option("FILE", file)->required();
  exporter->add_option("TABLE", table)->required();
  auto* dump = app.add_subcommand("dump", "Write tables with their rows as JSON");
  dump->add_option("FILE", file)->required();
  dump->add_option("TABLE", table);
  std::string json_path;
  std::string format;
  auto* build = app.add_subcommand("build", "Create a database from the JSON of dump");
  build->add_option("FILE", file)->required();
  build->add_option("JSON", json_path)->required();
  build->add_option("--format", format, "jet3 or jet4 (default: the dump's format)")
      ->check(CLI::IsMember({"jet3", "jet4"}));
  auto* check = app.add_subcommand("check", "Check the file's consistency; exit 0 when clean");
  check->add_option("FILE", file)->required();
  std::string statement;
  auto* sql = app.add_subcommand(
      "sql", "Run a SELECT (its rows as CSV with a header row), INSERT, UPDATE or DELETE");
  sql->add_option("FILE", file)->required();
  sql->add_option("STATEMENT", statement)->required();
  // The import options write straight into this request, which Import passes on unchanged.
  mdbtool::ImportRequest import_request;
  auto* import = app.add_subcommand(
      "import", "Add the rows of a CSV file to a table (created when it is not there)");
  import->add_option("FILE", import_request.database)->required();
  import->add_option("TABLE", import_request.table)->required();
  import->add_option("CSV", import_request.csv)->required();
  import->add_option("--types", import_request.types,
                     "Types of a new table's columns, e.g. \"Name=Text(50),Qty=Long\"");
  std::string out;
  auto* compact = app.add_subcommand(
      "compact", "Rewrite the database into a fresh file (over FILE when OUT is not given)");
  compact->add_option("FILE", file)->required();
  // Left empty, OUT makes Compact skip the report of what is not kept.
  compact->add_option("OUT", out);

  // On a parse error or --help this macro returns from ToolMain with CLI11's exit code, before any
  // Env is created.
  CLI11_PARSE(app, argc, argv);
  try {
    const std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(argc, argv);
    if (*tables) ListTables(*env, file, system);
    if (*schema) Dump(*env, file, table, /*with_rows=*/false);
    if (*exporter) ExportCsv(*env, file, table);
    if (*dump) Dump(*env, file, table, /*with_rows=*/true);
    if (*build) Build(*env, file, json_path, format);
    // A check with findings exits 1 while the others exit 0, so scripts can test consistency by
    // exit status.
    if (*check && !Check(*env, file)) return 1;
    if (*sql) mdbtool::RunSqlQuery(*env, file, statement, std::cout);
    if (*import) Import(*env, import_request);
    if (*compact) Compact(*env, file, out);
  } catch (const platform::Failure& failure) {
    // Only platform::Failure is caught here; its number, source and description make up the single
    // error line.
    std::cerr << "mdbtool: error " << failure.number() << " (" << failure.source()
              << "): " << failure.description() << "\n";
    return 1;
  }
  return 0;
}
