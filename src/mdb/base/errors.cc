/*
 * Builds and throws the engine's platform::Failure errors, each tagged with kErrorSource; damaged
 * files get the kCorruptDatabase number and a message naming the file and the page.
 */
#include "mdb/base/errors.h"

#include <sstream>

namespace mdb {

void ThrowCorrupt(const Where& where, std::string_view what) {
  std::ostringstream text;
  text << "The database '" << where.file << "' is damaged: page " << where.page << ": " << what
       << ".";
  throw platform::Failure(platform::err::kCorruptDatabase, std::string(kErrorSource), text.str());
}

void ThrowFailure(std::int32_t number, std::string description) {
  throw platform::Failure(number, std::string(kErrorSource), std::move(description));
}

}  // namespace mdb
