#pragma once
// Fills the freshly recreated PRESET_DEFS of the source database: one copy of
// the template rows (Source_PRESET_DEFS in ascending ID) for every machine
// that gets presets, numbered 1, 2, 3, ... over all machines, with the
// machine's name put in and every text var_name built from the pattern of
// its part in the run's name form.

#include "jet/database.h"
#include "run/run_state.h"

namespace presets {

// How a generation ended, as the job driver needs it before it copies the
// result over the previous one.
enum class GenerationEnd {
  // Every step ran; refused rows are reported and left out.
  kCompleted,
  // A reported failure in opening PRESET_DEFS or in opening, counting or
  // reading the template stopped it before its first row was added.
  kStoppedBeforeFirstRow,
};

// Reports under "CreateRecordSets"; a missing connection (nullptr) fails
// every step that needs it.
GenerationEnd CreateRecordSets(run::RunState& state, jet::Database* source);

}  // namespace presets
