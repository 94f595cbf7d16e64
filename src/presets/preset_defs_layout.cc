#include "presets/preset_defs_layout.h"

#include <optional>

#include "presets/object_variable.h"
#include "presets/preset_tables.h"

namespace presets {

void RecreatePresetDefs(shell::RunState& state, diagnostics::Procedure& proc,
                        jet::Database* source) {
  bool exists = false;
  proc.Step([&] {
    for (jet::TableDef& table : Required(state, source).tabledefs()) {
      if (table.Name() == kPresetDefs) exists = true;
    }
  });
  if (proc.If([&] { return exists; })) {
    proc.Step([&] { Required(state, source).tabledefs().Delete(kPresetDefs); });
    proc.Step([&] { Required(state, source).tabledefs().Refresh(); });
  }

  jet::TableDef* layout = nullptr;
  std::optional<jet::TableDef> presets;
  proc.Step([&] { layout = &Required(state, source).tabledefs().Item(kSourcePresetDefs); });
  proc.Step([&] { presets = Required(state, source).CreateTableDef(kPresetDefs); });
  // A template that was not found has been reported; it has no fields to copy.
  if (layout) {
    std::int16_t count = 0;
    proc.Step([&] { count = layout->fields().Count(); });
    for (std::int16_t position = 0; position < count; ++position) {
      proc.Step([&] {
        const jet::Field& field = layout->fields().Item(position);
        jet::TableDef& table = Required(state, presets);
        table.fields().Append(table.CreateField(field.Name(), field.Type(), field.Size()));
      });
    }
  }
  proc.Step(
      [&] { Required(state, source).tabledefs().Append(std::move(Required(state, presets))); });
  proc.Step([&] { Required(state, source).tabledefs().Refresh(); });
}

}  // namespace presets
