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

bool IsAscii(std::string_view utf8) {
  return std::all_of(utf8.begin(), utf8.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII text, the common case, needs no conversion: each byte is one
// character in Windows-1252 and one UTF-16 unit of the same value.
std::vector<std::byte> EncodeAscii(const Format& format, std::string_view ascii, bool compress) {
  std::vector<std::byte> out;
  if (!format.jet4()) {
    out.reserve(ascii.size());
    for (char c : ascii) out.push_back(static_cast<std::byte>(c));
    return out;
  }
  const bool compressible = ascii.find('\0') == std::string_view::npos;
  if (compress && compressible && ascii.size() > 2) {
    out.reserve(ascii.size() + 2);
    out.push_back(std::byte{0xFF});
    out.push_back(std::byte{0xFE});
    for (char c : ascii) out.push_back(static_cast<std::byte>(c));
    return out;
  }
  out.reserve(ascii.size() * 2);
  for (char c : ascii) {
    out.push_back(static_cast<std::byte>(c));
    out.push_back(std::byte{0});
  }
  return out;
}

}  // namespace

std::vector<std::byte> EncodeTextValue(const Format& format, std::string_view utf8, bool compress) {
  if (IsAscii(utf8)) return EncodeAscii(format, utf8, compress);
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
  if (IsAscii(utf8)) return utf8.size();
  if (!format.jet4()) return platform::Utf8ToWindows1252(utf8).size();
  return platform::Utf8ToUtf16(utf8).size();
}

}  // namespace mdb
