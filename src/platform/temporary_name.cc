/*
 * Builds and recognizes the names of temporary files kept beside a target, in the form
 * ".<target>.tmp-<unique>". Through the Env it also removes leftovers of that form from the
 * target's folder. A unique part counts only when it is made of digits and dashes, as
 * CreateTemporaryBeside builds it.
 */
#include "platform/temporary_name.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::string_view kMarker = ".tmp-";

bool IsUniquePart(std::string_view text) {
  // An empty unique part is rejected, so ".a.tmp-" is not taken for a temporary of "a".
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

std::string TemporaryNameFor(std::string_view target_name, std::string_view unique) {
  std::string name = ".";
  name += target_name;
  name += kMarker;
  name += unique;
  return name;
}

bool IsTemporaryNameFor(std::string_view name, std::string_view target_name) {
  // An empty target name matches nothing.
  if (target_name.empty() || !name.starts_with('.')) return false;
  name.remove_prefix(1);
  if (!name.starts_with(target_name)) return false;
  name.remove_prefix(target_name.size());
  if (!name.starts_with(kMarker)) return false;
  name.remove_prefix(kMarker.size());
  return IsUniquePart(name);
}

int RemoveLeftoverTemporaries(Env& env, std::string_view target) {
  const std::string resolved = env.ResolvePath(target);
  const std::size_t separator = resolved.rfind(env.PathSeparator());
  // A resolved path with no separator has no folder to list.
  if (separator == std::string::npos) return 0;
  // The folder keeps its trailing separator, so folder plus name is a full path.
  const std::string folder = resolved.substr(0, separator + 1);
  const std::string_view target_name = std::string_view(resolved).substr(separator + 1);
  int removed = 0;
  try {
    for (const std::string& name : env.ListFiles(folder)) {
      if (!IsTemporaryNameFor(name, target_name)) continue;
      try {
        env.RemoveFile(folder + name);
        ++removed;
      } catch (const Failure&) {
        // Still in use or protected: left for a later run.
      }
    }
  } catch (const Failure&) {
    // A folder that cannot be listed: the replacement reports what is wrong with it.
  }
  return removed;
}

}  // namespace platform
