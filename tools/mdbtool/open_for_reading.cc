#include "open_for_reading.h"

#include "mdb/base/errors.h"

namespace mdbtool {

std::unique_ptr<platform::File> OpenForReading(platform::Env& env, const std::string& path) {
  try {
    return env.OpenFile(path, platform::OpenMode::kRead);
  } catch (const platform::Failure&) {
    throw platform::Failure(platform::err::kCouldNotFindFile, "mdbtool",
                            "Could not find file '" + path + "'.");
  }
}

}  // namespace mdbtool
