#pragma once
// The failures the storage engine reports, numbered from platform::err.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace mdb {

inline constexpr std::string_view kErrorSource = "mdb";

// Where a fault was found: the file and, when known, the page.
struct Where {
  std::string_view file;
  std::uint32_t page = 0;
};

// A damaged-file failure naming the file and the page.
[[noreturn]] void ThrowCorrupt(const Where& where, std::string_view what);

// Any other failure of the engine.
[[noreturn]] void ThrowFailure(std::int32_t number, std::string description);

}  // namespace mdb
