/*
 * Deletes PRESET_DEFS from the source database when a table of that exact name exists, then builds
 * a new table field by field from Source_PRESET_DEFS and appends it. Every step reports through
 * the caller's Procedure, so later steps still run after a failed one. The table list is refreshed
 * after the delete and after the append.
 */
#include "presets/preset_defs_layout.h"

#include <optional>

#include "tables/object_variable.h"
#include "tables/preset_tables.h"

namespace presets {

void RecreatePresetDefs(run::RunState& state, run::Procedure& proc, jet::Database* source) {
  bool exists = false;
  proc.Step([&] {
    for (jet::TableDef& table : tables::Required(state, source).tabledefs()) {
      if (table.Name() == tables::kPresetDefs) exists = true;
    }
  });
  if (proc.If([&] { return exists; })) {
    proc.Step([&] { tables::Required(state, source).tabledefs().Delete(tables::kPresetDefs); });
    proc.Step([&] { tables::Required(state, source).tabledefs().Refresh(); });
  }

  jet::TableDef* layout = nullptr;
  std::optional<jet::TableDef> presets;
  proc.Step([&] {
    layout = &tables::Required(state, source).tabledefs().Item(tables::kSourcePresetDefs);
  });
  // The new TableDef exists only in memory until the append below, and its fields are added to it
  // first.
  proc.Step([&] { presets = tables::Required(state, source).CreateTableDef(tables::kPresetDefs); });
  // A template that was not found has been reported; it has no fields to copy.
  if (layout) {
    std::int16_t count = 0;
    proc.Step([&] { count = layout->fields().Count(); });
    // Fields are copied in position order, so PRESET_DEFS keeps the template's field order, which
    // the generation relies on.
    for (std::int16_t position = 0; position < count; ++position) {
      proc.Step([&] {
        const jet::Field& field = layout->fields().Item(position);
        jet::TableDef& table = tables::Required(state, presets);
        table.fields().Append(table.CreateField(field.Name(), field.Type(), field.Size()));
      });
    }
  }
  proc.Step([&] {
    tables::Required(state, source).tabledefs().Append(std::move(tables::Required(state, presets)));
  });
  proc.Step([&] { tables::Required(state, source).tabledefs().Refresh(); });
}

}  // namespace presets
