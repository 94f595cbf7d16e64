/*
 * Wraps the number, source and description in the platform failure and throws it.
 */
#include "jet/errors.h"

namespace jet {

void ThrowDao(std::int32_t number, std::string_view source, std::string description) {
  throw platform::Failure(number, std::string(source), std::move(description));
}

}  // namespace jet
