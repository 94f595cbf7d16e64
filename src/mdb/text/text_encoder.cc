#include "mdb/text/text_encoder.h"

#include <algorithm>

#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace mdb {
namespace {

void PutUnit(std::vector<std::byte>& out, char16_t unit) {
  out.push_back(static_cast<std::byte>(unit & 0xFF));
  out.push_back(static_cast<std::byte>(unit >> 8));
}

}  // namespace

std::vector<std::byte> EncodeTextValue(const Format& format, std::string_view utf8, bool compress) {
  std::vector<std::byte> out;
  if (!format.jet4()) {
    std::string bytes = platform::Utf8ToWindows1252(utf8);
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<std::byte>(c));
    return out;
  }
  std::u16string units = platform::Utf8ToUtf16(utf8);
  // A zero byte switches modes inside compressed text, so U+0000 cannot be
  // compressed; the two marker bytes pay off from three characters on.
  const bool compressible =
      std::all_of(units.begin(), units.end(), [](char16_t u) { return u >= 0x01 && u <= 0xFF; });
  if (compress && compressible && units.size() > 2) {
    out.reserve(units.size() + 2);
    out.push_back(std::byte{0xFF});
    out.push_back(std::byte{0xFE});
    for (char16_t u : units) out.push_back(static_cast<std::byte>(u));
    return out;
  }
  out.reserve(units.size() * 2);
  for (char16_t u : units) PutUnit(out, u);
  return out;
}

std::size_t StoredTextLength(const Format& format, std::string_view utf8) {
  if (!format.jet4()) return platform::Utf8ToWindows1252(utf8).size();
  return platform::Utf8ToUtf16(utf8).size();
}

}  // namespace mdb
