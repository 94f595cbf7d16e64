#pragma once
// Object, column and index names as table definitions and property maps
// store them: Jet 4 as UTF-16LE, Jet 3 as single bytes of Windows-1252.

#include <cstddef>
#include <string_view>
#include <vector>

#include "mdb/base/format.h"

namespace mdb {

// The stored bytes of a name. A name that is not UTF-8 (see platform/utf8.h),
// or in Jet 3 holds a character Windows-1252 has no byte for, is refused
// with error 5: a name is never stored altered.
std::vector<std::byte> EncodeName(const Format& format, std::string_view utf8);

// Refuses a name with error 5, saying why it cannot be stored.
[[noreturn]] void RefuseName(std::string_view utf8, std::string_view why);

}  // namespace mdb
