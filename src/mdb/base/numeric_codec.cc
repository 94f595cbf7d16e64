/*
 * Turns stored Currency, Decimal, Date/Time and Replication ID values into text, using integer
 * arithmetic wherever it can. Currency splits its scaled integer by 10000. Decimal repeatedly
 * divides its four-word magnitude by ten. Date splits the OLE value into a whole day count and
 * milliseconds, then shifts the days to the Unix epoch for a civil-calendar conversion.
 */
#include "mdb/base/numeric_codec.h"

#include <cmath>
#include <cstdio>

namespace mdb {
namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Shifts the count so that years start in March, which makes the leap day the last day of a
  // year. An era is a 400-year cycle of 146097 days, and the subtraction floors negative counts.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year that started in the previous civil year.
  y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

std::string CurrencyToString(Currency value) {
  // Negating through unsigned keeps even the most negative int64 representable.
  std::uint64_t magnitude = value.scaled < 0 ? 0 - static_cast<std::uint64_t>(value.scaled)
                                             : static_cast<std::uint64_t>(value.scaled);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", value.scaled < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return buffer;
}

std::string DecimalToString(const Decimal& value) {
  std::array<std::uint32_t, 4> words = value.magnitude;
  std::string digits;
  auto is_zero = [&] {
    for (auto w : words) {
      if (w != 0) return false;
    }
    return true;
  };
  while (!is_zero()) {
    std::uint64_t remainder = 0;
    for (auto& w : words) {
      // Long division that starts from the most significant word. Each step carries the remainder
      // into the next word, and the final remainder is the next lowest decimal digit.
      std::uint64_t current = (remainder << 32) | w;
      w = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  // Pads with zeros so at least one digit stays before the point. Magnitude 5 with scale 2 gives
  // "005" and then "0.05"; an all-zero magnitude with scale 0 becomes "0".
  if (digits.size() <= value.scale) digits.insert(0, value.scale + 1 - digits.size(), '0');
  if (value.scale > 0) digits.insert(digits.end() - value.scale, '.');
  // A value whose digits are all zero gets no minus sign, even when negative is set.
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  if (value.negative && !zero) digits.insert(digits.begin(), '-');
  return digits;
}

DateParts SplitOleDate(double ole) {
  DateParts parts;
  // A non-finite or out-of-range value returns the default parts, which are the OLE epoch at
  // midnight.
  if (!std::isfinite(ole) || std::fabs(ole) > 3.0e6) return parts;
  // Negative OLE dates count days backwards but the time forwards.
  double whole = std::trunc(ole);
  double fraction = std::fabs(ole - whole);
  // For example, -1.25 gives whole -1 and fraction 0.25: 06:00 on 1899-12-29. When rounding
  // reaches a full day, the day moves one step in the direction of the sign.
  auto ms = static_cast<std::int64_t>(std::llround(fraction * 86400000.0));
  auto days = static_cast<std::int64_t>(whole);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += ole < 0 ? -1 : 1;
  }
  CivilFromDays(days - kUnixEpochOleDays, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(ms / 3600000);
  parts.minute = static_cast<int>(ms / 60000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  return parts;
}

std::string DateToIso8601(Date value) {
  DateParts p = SplitOleDate(value.ole);
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month,
                        p.day, p.hour, p.minute, p.second);
  if (p.millisecond != 0 && n > 0) {
    std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03d", p.millisecond);
  }
  return buffer;
}

std::string GuidToString(const Guid& value) {
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out = "{";
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02X", value.bytes[kOrder[i]]);
    out += hex;
  }
  out += '}';
  return out;
}

}  // namespace mdb
