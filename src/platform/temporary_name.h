#pragma once
// The names of the temporary files that replace a file in one step
// (Env::CopyFileReplacing, Env::ReplaceWholeFile): ".<target name>.tmp-"
// followed by digits and dashes that make it unique, in the target's folder.
// A process killed between creating one and renaming it over its target
// leaves it behind; the next replacement of that target removes it.

#include <string>
#include <string_view>

#include "platform/env.h"

namespace platform {

// The temporary name for the target's file name; `unique` holds digits and
// dashes only (process id, clock, attempt).
std::string TemporaryNameFor(std::string_view target_name, std::string_view unique);

// True when `name` is one made by TemporaryNameFor for this target name.
bool IsTemporaryNameFor(std::string_view name, std::string_view target_name);

// Removes the temporary files left beside the target by replacements that
// never finished. Best effort: a folder that cannot be listed or a file that
// cannot be removed is left as it is (it takes space, nothing else); the
// number of files removed is returned.
int RemoveLeftoverTemporaries(Env& env, std::string_view target);

}  // namespace platform
