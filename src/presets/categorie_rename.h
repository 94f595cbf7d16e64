#pragma once
// Gives the legacy field `categorie` of an older OCX database's PRESET_DEFS
// its current name `category_id`.

#include "run/run_state.h"

namespace presets {

// Nothing happens without an OCX database. Reports under
// "CategorieNachCategoryID" (a missing PRESET_DEFS, a taken name).
void CategorieNachCategoryID(run::RunState& state);

}  // namespace presets
