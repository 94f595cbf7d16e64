#pragma once
// Text as Jet stores it, from UTF-8: the inverse of TextCodec::DecodeValue.
// Jet 4 keeps UTF-16LE; a column flagged for compression stores a text whose
// characters all lie in U+0001..U+00FF as FF FE and one byte per character
// when that is shorter, as Access does. Jet 3 keeps Windows-1252 bytes.
// Bad UTF-8 is stored as U+FFFD (Jet 3: '?'), as platform/utf8.h decodes it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mdb/base/format.h"

namespace mdb {

// The stored bytes of a text value.
std::vector<std::byte> EncodeTextValue(const Format& format, std::string_view utf8, bool compress);

// Characters of the text as the column counts them against its size
// (UTF-16 units in Jet 4, bytes in Jet 3).
std::size_t StoredTextLength(const Format& format, std::string_view utf8);

}  // namespace mdb
