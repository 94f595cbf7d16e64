/*
 * Returns the current time of the system wall clock.
 */
#include "platform/system_clock.h"

namespace platform {

std::chrono::system_clock::time_point SystemNow() {
  return std::chrono::system_clock::now();
}

}  // namespace platform
