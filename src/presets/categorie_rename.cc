/*
 * Opens the OCX database if its file exists and renames each PRESET_DEFS field whose upper-cased
 * name is CATEGORIE to the category-ID name. It then refreshes the field list and closes the
 * database. Every step goes through the Procedure, and later steps still run after a failed one,
 * guarded by whether the table and database were obtained.
 */
#include "presets/categorie_rename.h"

#include <optional>
#include <string>

#include "jet/database.h"
#include "platform/windows1252.h"
#include "presets/database_engine.h"
#include "run/procedure.h"
#include "settings/file_locations.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"

namespace presets {

void CategorieNachCategoryID(run::RunState& state) {
  run::Procedure proc(state, "CategorieNachCategoryID");
  std::string ocx_path;
  proc.Step([&] { ocx_path = settings::GetPathOCXMDB(state); });
  if (proc.If([&] { return !settings::FileExists(state, ocx_path); })) return;

  std::optional<jet::Database> db;
  jet::TableDef* table = nullptr;
  proc.Step([&] { db = DatabaseEngine(state).OpenDatabase(ocx_path); });
  proc.Step([&] { table = &tables::Required(state, db).tabledefs().Item(tables::kPresetDefs); });
  // A table that was not found has been reported; there are no fields to walk.
  if (table) {
    std::int16_t count = 0;
    proc.Step([&] { count = table->fields().Count(); });
    // Every field is compared after upper-casing, so a name in any letter case, such as Categorie,
    // is renamed.
    for (std::int16_t position = 0; position < count; ++position) {
      proc.Step([&] {
        jet::Field& field = table->fields().Item(position);
        if (platform::UpperCase(field.Name()) == "CATEGORIE") field.SetName(tables::kCategoryId);
      });
    }
    proc.Step([&] { table->fields().Refresh(); });
  }
  // Closing depends only on whether the open succeeded, so it also runs after a failed table
  // lookup.
  if (db) proc.Step([&] { db->Close(); });
}

}  // namespace presets
