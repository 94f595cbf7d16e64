/*
 * Writes a unit's source database. It replaces any file at the path, creates Source_DEFS and fills
 * it from the patterns, then creates Source_PRESET_DEFS with the given columns and rows. All of
 * this happens inside one database transaction that commits at the end. Within it, InsertAll opens
 * one WriteScope per batch of kRowsPerCommit rows.
 */
#include "sample_project/template_database.h"

#include <algorithm>

#include "mdb/database.h"
#include "mdb/pager/write_scope.h"

namespace sample_project {
namespace {

// Rows written per commit: large templates are written in a few steps
// instead of one sync per row.
constexpr std::size_t kRowsPerCommit = 2000;

mdb::ColumnDesign Column(std::string name, mdb::ColumnType type, std::uint16_t size = 0) {
  mdb::ColumnDesign column;
  column.name = std::move(name);
  column.type = type;
  column.size = size;
  return column;
}

void InsertAll(mdb::Database& db, const std::string& table_name,
               const std::vector<mdb::Row>& rows) {
  mdb::Table table = db.OpenTable(table_name);
  // Example: 4500 rows are inserted as 0–1999, 2000–3999 and 4000–4499, three scopes each
  // committed in turn.
  for (std::size_t begin = 0; begin < rows.size(); begin += kRowsPerCommit) {
    mdb::WriteScope scope(db.pager());
    const std::size_t end = std::min(rows.size(), begin + kRowsPerCommit);
    for (std::size_t i = begin; i < end; ++i) table.Insert(rows[i]);
    scope.Commit();
  }
}

}  // namespace

void WriteTemplateDatabase(platform::Env& env, const std::string& path,
                           const TemplateDatabase& content, mdb::JetVersion version) {
  // Removed first so that Create starts from a new file.
  if (env.Stat(path)) env.RemoveFile(path);
  mdb::Database db = mdb::Database::Create(env, path, version);
  // One transaction: the file is written and synced once.
  db.BeginTransaction();

  db.CreateTable(
      {"Source_DEFS",
       {Column("System", mdb::ColumnType::kText, 20), Column("Part", mdb::ColumnType::kInteger),
        Column("Var_Name", mdb::ColumnType::kText, 120)},
       {}});
  std::vector<mdb::Row> patterns;
  for (const Pattern& pattern : content.patterns) {
    // Values in the column order System, Part, Var_Name of the table created above.
    patterns.push_back({mdb::Text{pattern.system}, pattern.part, mdb::Text{pattern.var_name}});
  }
  InsertAll(db, "Source_DEFS", patterns);

  db.CreateTable({"Source_PRESET_DEFS", content.columns, {}});
  InsertAll(db, "Source_PRESET_DEFS", content.rows);
  db.CommitTransaction();
}

}  // namespace sample_project
