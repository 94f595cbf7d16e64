#pragma once
// Gives the legacy field `categorie` of an older OCX database's PRESET_DEFS
// its current name `category_id`.

#include "shell/run_state.h"

namespace presets {

// Nothing happens without an OCX database. Reports under
// "CategorieNachCategoryID" (a missing PRESET_DEFS, a taken name).
void CategorieNachCategoryID(shell::RunState& state);

}  // namespace presets
