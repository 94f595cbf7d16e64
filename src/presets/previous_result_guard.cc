/*
 * Checks a finished database for PRESET_DEFS rows and builds the log line for a kept result.
 * HoldsPresetRows opens the database through the run's engine and finds the table by exact name.
 * It opens the table only to test for a first row, then closes the table and the database. Any
 * Failure along the way yields false.
 */
#include "presets/previous_result_guard.h"

#include <optional>

#include "jet/database.h"
#include "presets/database_engine.h"
#include "tables/preset_tables.h"

namespace presets {

bool HoldsPresetRows(run::RunState& state, std::string_view database_path) {
  try {
    jet::Database db = DatabaseEngine(state).OpenDatabase(database_path);
    bool has_rows = false;
    for (jet::TableDef& table : db.tabledefs()) {
      if (table.Name() != tables::kPresetDefs) continue;
      jet::Recordset rows = db.OpenRecordset(tables::kPresetDefs);
      // Only the first row matters, so no rows are walked.
      has_rows = !rows.EndOfFile();
      rows.Close();
      break;
    }
    db.Close();
    return has_rows;
  } catch (const platform::Failure&) {
    return false;
  }
}

std::string KeptPreviousResultLine(std::string_view ocx_name, std::string_view ocx_file_name) {
  std::string line = "Keine Kopie in ";
  line += ocx_name;
  line += " / WorkOnMDB :PRESET_DEFS nach Fehler ohne Zeilen, ";
  line += ocx_file_name;
  line += " bleibt unver\xC3\xA4ndert";
  return line;
}

}  // namespace presets
