#include "presets/var_name_substitution.h"

#include <optional>
#include <string>

#include "jet/database.h"
#include "presets/database_engine.h"
#include "run/procedure.h"
#include "settings/file_locations.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"

namespace presets {
namespace {

// The rows of the previous result that carry the old name; the name goes in
// unescaped, so a double quote in it makes the query fail.
std::string RowsNamedQuery(std::string_view old_name) {
  std::string query = "SELECT PRESET_DEFS.* From PRESET_DEFS WHERE (((PRESET_DEFS.Var_Name)=\"";
  query += old_name;
  query += "\"))";
  return query;
}

}  // namespace

void VarNameInQuelleErsetzen(run::RunState& state, std::string_view visiwin32_name,
                             std::string_view visiwin_studio_name) {
  run::Procedure proc(state, "VarNameInQuelleErsetzen");
  std::string ocx_path;
  proc.Step([&] { ocx_path = settings::GetPathOCXMDB(state); });
  if (proc.If([&] { return !settings::FileExists(state, ocx_path); })) return;

  const bool studio = state.SystemIndex == 1;
  const std::string old_name(studio ? visiwin32_name : visiwin_studio_name);
  const std::string new_name(studio ? visiwin_studio_name : visiwin32_name);

  std::optional<jet::Database> db;
  std::optional<jet::Recordset> rows;
  proc.Step([&] { db = DatabaseEngine(state).OpenDatabase(ocx_path); });
  proc.Step([&] { rows = tables::Required(state, db).OpenRecordset(RowsNamedQuery(old_name)); });
  // A query that did not open has been reported; there is nothing to walk.
  while (rows) {
    const auto more = proc.LoopBound([&] { return !rows->EndOfFile(); });
    if (!more || !*more) break;
    proc.Step([&] { rows->Edit(); });
    proc.Step([&] { rows->Fields(tables::kVarName).SetValue(mdb::Text{new_name}); });
    proc.Step([&] { rows->Update(); });
    bool moved = false;
    proc.Step([&] {
      rows->MoveNext();
      moved = true;
    });
    if (!moved) break;
  }
  if (rows) proc.Step([&] { rows->Close(); });
  if (db) proc.Step([&] { db->Close(); });
}

}  // namespace presets
