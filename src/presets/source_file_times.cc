/*
 * Saves the source file's times into the run state and writes them back later. Each call first
 * checks that the file opens for reading and writing, and swallows any platform failure, so
 * neither call ever reports.
 */
#include "presets/source_file_times.h"

#include "platform/error.h"

namespace presets {
namespace {

// A throwing open counts the same as a null handle: the file is treated as not writable.
bool OpensForWriting(run::RunState& state, std::string_view path) {
  try {
    return state.Env.OpenFile(path, platform::OpenMode::kReadWrite) != nullptr;
  } catch (const platform::Failure&) {
    return false;
  }
}

}  // namespace

void SaveSourceFileTimes(run::RunState& state, std::string_view source_path) {
  if (!OpensForWriting(state, source_path)) return;
  try {
    if (const auto times = state.Env.GetFileTimes(source_path)) {
      state.SourceFileTimes.times = *times;
      state.SourceFileTimes.saved = true;
    }
  } catch (const platform::Failure&) {
  }
}

void RestoreSourceFileTimes(run::RunState& state, std::string_view source_path) {
  // Restoring needs an earlier successful save. Nothing here clears saved, so a later restore
  // writes the same times again.
  if (!state.SourceFileTimes.saved || !OpensForWriting(state, source_path)) return;
  try {
    state.Env.SetFileTimes(source_path, state.SourceFileTimes.times);
  } catch (const platform::Failure&) {
  }
}

}  // namespace presets
