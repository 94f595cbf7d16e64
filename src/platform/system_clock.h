#pragma once
// The machine's clock, for code that has no Env at hand (the storage engine
// stamping a catalog row of a file it was given open). Env::Now of the
// system Envs reads the same clock.

#include <chrono>

namespace platform {

std::chrono::system_clock::time_point SystemNow();

}  // namespace platform
