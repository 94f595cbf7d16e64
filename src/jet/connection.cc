/*
 * Hands out the shared file state and fails with 3420 once Close has released it.
 */
#include "jet/connection.h"

#include "jet/dao_types.h"
#include "jet/errors.h"

namespace jet {

FileState& Connection::file(std::string_view source) const {
  if (!file_) {
    ThrowDao(platform::err::kObjectClosed, source,
             "The database '" + path_ + "' is closed; the object is no longer set.");
  }
  return *file_;
}

}  // namespace jet
