#pragma once
// The source database file's creation and last-write times, saved before the
// rebuild and put back after it, so that the file reads as untouched by the
// run. A file that cannot be opened for writing keeps no times; every
// failure here is silent.

#include <string_view>

#include "run/run_state.h"

namespace presets {

// Into SourceFileTimes (saved only when the file opens for writing).
void SaveSourceFileTimes(run::RunState& state, std::string_view source_path);

// From SourceFileTimes, when they were saved and the file opens for writing.
void RestoreSourceFileTimes(run::RunState& state, std::string_view source_path);

}  // namespace presets
