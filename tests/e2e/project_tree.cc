/*
 * Gives tests a project tree in a temporary folder and ways to look at it. ProjectTree builds the
 * folders and copies the built program into Bin, then runs that copy through RunProgram. Each
 * database helper opens its own Database only for the length of one call, so nothing is held open
 * while the program runs between calls. TableRows holds a read table's column names and rows, and
 * turns values into texts for comparisons.
 */
#include "e2e/project_tree.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/program_run.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/windows1252.h"
#include "support/shared_data.h"
#include "tables/variant_text.h"

namespace e2e {

// A linear search that takes the first column of that name. When the name is absent it records a
// test failure and returns 0, so the caller goes on with the first column rather than stopping.
std::size_t TableRows::Position(const std::string& column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == column) return i;
  }
  ADD_FAILURE() << "no column " << column;
  return 0;
}

// rows.at and Position's index are bounds-checked. Null becomes "<null>" so it can be told apart
// from an empty text.
std::string TableRows::At(std::size_t row, const std::string& column) const {
  const mdb::Value& value = rows.at(row).at(Position(column));
  return mdb::IsNull(value) ? "<null>" : tables::JoinedText(value);
}

std::vector<std::string> TableRows::Column(const std::string& column) const {
  std::vector<std::string> values;
  for (std::size_t r = 0; r < rows.size(); ++r) values.push_back(At(r, column));
  return values;
}

std::optional<std::string> ProjectTree::MissingProgram() {
  if (fs::exists(BuiltProgram())) return std::nullopt;
  return "the program is not built: " + BuiltProgram().string();
}

// root_ is set from folder_ before this body runs, because members are set up in declaration
// order. When the program is not built, no copy is made and the tree is still usable; tests check
// MissingProgram first.
ProjectTree::ProjectTree() : env_(platform::MakeSystemEnv(0, nullptr)) {
  for (const char* folder : {"Bin", "parameter", "316_Orlix", "SaveAndRestore/316_Orlix"}) {
    fs::create_directories(root_ / folder);
  }
  if (fs::exists(BuiltProgram())) fs::copy_file(BuiltProgram(), ProgramInTree(root_));
}

ProjectTree::~ProjectTree() = default;

// Binary mode writes the bytes unchanged. The parent folder must already exist.
void ProjectTree::Put(const std::string& relative, const std::string& bytes) {
  std::ofstream(root_ / relative, std::ios::binary) << bytes;
}

// Returns nullopt only when the file can't be opened; otherwise it returns the whole file.
std::optional<std::string> ProjectTree::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> ProjectTree::Read(const std::string& relative) const {
  return ReadFile(root_ / relative);
}

void ProjectTree::WriteSample(const sample_project::Options& options) {
  sample_project::WriteSampleProject(*env_, root_, options);
}

void ProjectTree::WriteSource(const sample_project::TemplateDatabase& content) {
  sample_project::WriteTemplateDatabase(*env_, SourceDb().string(), content);
}

int ProjectTree::Run(const std::string& arguments, const std::string& answers,
                     std::optional<int> close_at) {
  return RunProgram(root_, arguments, answers, close_at);
}

// Reads one JSON object per transcript line. With no transcript the result is empty, and a
// malformed line makes parse throw.
std::vector<nlohmann::json> ProjectTree::Boxes() const {
  std::vector<nlohmann::json> boxes;
  std::istringstream lines(Read("transcript.jsonl").value_or(""));
  for (std::string line; std::getline(lines, line);) boxes.push_back(nlohmann::json::parse(line));
  return boxes;
}

// Opened without kReadWrite, since this only reads.
TableRows ProjectTree::ReadTable(const fs::path& db, const std::string& table) {
  mdb::Database database = mdb::Database::Open(*env_, db.string());
  mdb::Table opened = database.OpenTable(table);
  TableRows result;
  for (const auto& column : opened.definition().columns) result.columns.push_back(column.name);
  result.rows = opened.ReadAll();
  return result;
}

mdb::TableDefinition ProjectTree::Definition(const fs::path& db, const std::string& table) {
  mdb::Database database = mdb::Database::Open(*env_, db.string());
  return database.OpenTable(table).definition();
}

// Rows are gathered during the scan and written only after it ends, inside one transaction.
void ProjectTree::ChangeRows(
    const fs::path& db, const std::string& table,
    const std::function<bool(const std::vector<std::string>&, mdb::Row&)>& change) {
  mdb::Database database = mdb::Database::Open(*env_, db.string(), mdb::Access::kReadWrite);
  mdb::Table opened = database.OpenTable(table);
  std::vector<std::string> columns;
  for (const auto& column : opened.definition().columns) columns.push_back(column.name);
  std::vector<std::pair<mdb::RowPointer, mdb::Row>> changed;
  opened.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
    if (change(columns, row)) changed.emplace_back(at, std::move(row));
  });
  // One transaction, as an operator's bulk edit: one sync, not two per row.
  database.BeginTransaction();
  for (const auto& [at, row] : changed) opened.Update(at, row);
  database.CommitTransaction();
}

void ProjectTree::RenameColumn(const fs::path& db, const std::string& table,
                               const std::string& from, const std::string& to) {
  mdb::Database database = mdb::Database::Open(*env_, db.string(), mdb::Access::kReadWrite);
  database.RenameColumn(table, from, to);
}

// Each finding reads like "<kind> in PRESET_DEFS (page 3): <problem>".
std::vector<std::string> ProjectTree::Findings(const fs::path& db) {
  mdb::Database database = mdb::Database::Open(*env_, db.string());
  std::vector<std::string> findings;
  for (const mdb::Finding& finding : mdb::CheckDatabase(database)) {
    findings.push_back(std::string(mdb::FindingKindName(finding.kind)) + " in " + finding.object +
                       " (page " + std::to_string(finding.page) + "): " + finding.problem);
  }
  return findings;
}

// An ASSERT here returns only from this function, so the calling test goes on after a missing OCX
// database.
void ProjectTree::ExpectFinishedJob() {
  EXPECT_EQ(Findings(SourceDb()), std::vector<std::string>{});
  ASSERT_TRUE(fs::exists(OcxDb()));
  EXPECT_EQ(Findings(OcxDb()), std::vector<std::string>{});
  EXPECT_TRUE(ReadFile(SourceDb()) == ReadFile(OcxDb()))
      << "the OCX database is no byte copy of the source database";
}

std::string Upper(const fs::path& path) {
  return platform::UpperCase(path.string());
}

// For example, ("Form_Load", 5, "x") gives "Fehler in 316_Orlix / 316_Orlix_Config / Form_Load
// (Nr. 5) :x" followed by CRLF. There is no blank after the colon.
std::string ReportLine(const std::string& procedure, int number, const std::string& description) {
  return "Fehler in 316_Orlix / 316_Orlix_Config / " + procedure + " (Nr. " +
         std::to_string(number) + ") :" + description + "\r\n";
}

}  // namespace e2e
