#include "presets/categorie_rename.h"

#include <optional>
#include <string>

#include "diagnostics/procedure.h"
#include "jet/database.h"
#include "platform/windows1252.h"
#include "presets/database_engine.h"
#include "presets/object_variable.h"
#include "presets/preset_tables.h"
#include "settings/file_locations.h"

namespace presets {

void CategorieNachCategoryID(shell::RunState& state) {
  diagnostics::Procedure proc(state, "CategorieNachCategoryID");
  std::string ocx_path;
  proc.Step([&] { ocx_path = settings::GetPathOCXMDB(state); });
  if (proc.If([&] { return !settings::FileExists(state, ocx_path); })) return;

  std::optional<jet::Database> db;
  jet::TableDef* table = nullptr;
  proc.Step([&] { db = DatabaseEngine(state).OpenDatabase(ocx_path); });
  proc.Step([&] { table = &Required(state, db).tabledefs().Item(kPresetDefs); });
  // A table that was not found has been reported; there are no fields to walk.
  if (table) {
    std::int16_t count = 0;
    proc.Step([&] { count = table->fields().Count(); });
    for (std::int16_t position = 0; position < count; ++position) {
      proc.Step([&] {
        jet::Field& field = table->fields().Item(position);
        if (platform::UpperCase(field.Name()) == "CATEGORIE") field.SetName(kCategoryId);
      });
    }
    proc.Step([&] { table->fields().Refresh(); });
  }
  if (db) proc.Step([&] { db->Close(); });
}

}  // namespace presets
