#include "mdb/pages/header_checks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mdb/pages/header_layout.h"

namespace mdb {
namespace {

constexpr std::array<std::uint16_t, 14> kAnsiCodePages = {874,  932,  936,  949,  950,  1250, 1251,
                                                          1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Locale ids: the primary language in the low 10 bits, the sublanguage in
// the high 6. Jet's sort orders are locales of a country (sublanguage 1 and
// up); none goes beyond these.
constexpr std::uint16_t kLastPrimaryLanguage = 0x92;
constexpr std::uint16_t kLastSublanguage = 5;

// OLE dates of 1 January 100 and of the day after 31 December 9999.
constexpr double kFirstOleDate = -657434.0;
constexpr double kEndOleDate = 2958466.0;

constexpr std::size_t kJet3PasswordBytes = 20;
constexpr std::size_t kJet4PasswordBytes = 40;

// True when the stored bytes hold a run of kErasedRun bytes of `value`. Stored
// header bytes are the settings masked with an RC4 key stream, so they look
// random; such a run is left by zeroed or erased bytes, not by Jet.
constexpr std::size_t kErasedRun = 4;

bool HasRun(const ByteView& view, std::size_t at, std::size_t length, std::uint8_t value) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < length; ++i) {
    run = view.U8(at + i) == value ? run + 1 : 0;
    if (run == kErasedRun) return true;
  }
  return false;
}

// The characters of the unmasked password field (one byte each in Jet 3,
// UTF-16 units in Jet 4, the latter masked once more with the creation
// date's whole days).
std::array<std::uint16_t, kJet3PasswordBytes> PasswordCharacters(const ByteView& plain,
                                                                 const Format& format,
                                                                 double creation_date) {
  std::array<std::uint16_t, kJet3PasswordBytes> chars{};
  if (!format.jet4()) {
    for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = plain.U8(kPasswordOffset + i);
    return chars;
  }
  auto days = static_cast<std::uint32_t>(
      static_cast<std::int32_t>(std::clamp(creation_date, -2147483648.0, 2147483647.0)));
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::uint16_t mask = static_cast<std::uint16_t>(days >> (16 * (i % 2)));
    chars[i] = static_cast<std::uint16_t>(plain.U16(kPasswordOffset + 2 * i) ^ mask);
  }
  return chars;
}

// Text padded with zeros: characters that are no control codes, then only
// zeros. A Jet 4 field holds no non-character (U+FFFE, U+FFFF), a Jet 3
// field is not all 0xFF: both are what erased bytes unmask to.
bool PaddedText(const std::array<std::uint16_t, kJet3PasswordBytes>& chars, bool jet4) {
  const auto erased = [](std::uint16_t c) { return c == 0xFFFE || c == 0xFFFF; };
  if (jet4 && std::any_of(chars.begin(), chars.end(), erased)) return false;
  if (!jet4 && std::all_of(chars.begin(), chars.end(), [](std::uint16_t c) { return c == 0xFF; }))
    return false;
  auto end = std::find(chars.begin(), chars.end(), std::uint16_t{0});
  if (std::any_of(chars.begin(), end, [](std::uint16_t c) { return c < 0x20; })) return false;
  return std::all_of(end, chars.end(), [](std::uint16_t c) { return c == 0; });
}

}  // namespace

bool KnownCodePage(std::uint16_t code_page) {
  return std::find(kAnsiCodePages.begin(), kAnsiCodePages.end(), code_page) != kAnsiCodePages.end();
}

bool KnownSortOrder(std::uint16_t locale) {
  const std::uint16_t primary = locale & 0x3FF, sublanguage = locale >> 10;
  return primary != 0 && primary <= kLastPrimaryLanguage && sublanguage != 0 &&
         sublanguage <= kLastSublanguage;
}

bool PlausibleCreationDate(double date) {
  return std::isfinite(date) && date >= kFirstOleDate && date < kEndOleDate;
}

PasswordField ReadPasswordField(const ByteView& raw, const ByteView& plain, const Format& format,
                                double creation_date) {
  const std::size_t length = format.jet4() ? kJet4PasswordBytes : kJet3PasswordBytes;
  if (HasRun(raw, kPasswordOffset, length, 0x00) || HasRun(raw, kPasswordOffset, length, 0xFF))
    return PasswordField::kDamaged;
  const auto chars = PasswordCharacters(plain, format, creation_date);
  if (std::all_of(chars.begin(), chars.end(), [](std::uint16_t c) { return c == 0; }))
    return PasswordField::kEmpty;
  return PaddedText(chars, format.jet4()) ? PasswordField::kSet : PasswordField::kDamaged;
}

bool DamagedEncodingKey(const ByteView& raw, std::uint32_t key) {
  return key == 0xFFFFFFFF || HasRun(raw, kEncodingKeyOffset, 4, 0x00) ||
         HasRun(raw, kEncodingKeyOffset, 4, 0xFF);
}

}  // namespace mdb
