#include "mdb/text/text_encoder.h"

#include <algorithm>

#include "platform/windows1252.h"

namespace mdb {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point starting at `i` (advanced past it).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || lead > 0xF4) return kReplacement;
  char32_t cp = lead & (0x3F >> extra);
  for (std::size_t k = 0; k < extra; ++k) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kReplacement;
  return cp;
}

void PutUnit(std::vector<std::byte>& out, char16_t unit) {
  out.push_back(static_cast<std::byte>(unit & 0xFF));
  out.push_back(static_cast<std::byte>(unit >> 8));
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::vector<std::byte> EncodeTextValue(const Format& format, std::string_view utf8, bool compress) {
  std::vector<std::byte> out;
  if (!format.jet4()) {
    std::string bytes = platform::Utf8ToWindows1252(utf8);
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<std::byte>(c));
    return out;
  }
  std::u16string units = Utf8ToUtf16(utf8);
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
  return Utf8ToUtf16(utf8).size();
}

}  // namespace mdb
