/*
 * Turns JSON values into mdb::Value for a given column type. A value that does not fit is refused
 * with Failure 5 for the wrong form or 6 for out of range, its description prefixed by `where`.
 * JSON null is Null for every type. Integer and floating types take JSON numbers; Currency,
 * Decimal, dates, GUIDs and binary data come from strings parsed here by hand.
 */
#include "value_parse.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/error.h"

namespace mdbtool {
namespace {

constexpr const char* kSource = "mdbtool";

// Being noreturn lets FloatingOf and ValueFromJson end on a call to it without a return.
[[noreturn]] void Refuse(int number, const std::string& where, const std::string& what) {
  throw platform::Failure(number, kSource, where + ": " + what);
}

const std::string& TextOf(const nlohmann::json& json, const std::string& where) {
  if (!json.is_string()) Refuse(5, where, "expected a string, found " + json.dump());
  // The reference points into `json`, so it is only valid while that value lives.
  return json.get_ref<const std::string&>();
}

template <class Int>
Int IntegerOf(const nlohmann::json& json, const std::string& where) {
  if (!json.is_number_integer()) Refuse(5, where, "expected a whole number, found " + json.dump());
  // Read as long long and checked against Int's limits, so 300 or -1 for a Byte is failure 6,
  // never a wrapped value.
  long long v = json.get<long long>();
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) {
    Refuse(6, where, json.dump() + " is out of range");
  }
  return static_cast<Int>(v);
}

double FloatingOf(const nlohmann::json& json, const std::string& where) {
  // A Single narrows this double to float in ValueFromJson.
  if (json.is_number()) return json.get<double>();
  const std::string& text = TextOf(json, where);
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  Refuse(5, where, "'" + text + "' is no number");
}

// Digits with an optional sign and decimal point; `scale` decimals exactly
// (fewer are padded with zeros, more are refused).
struct ScaledDigits {
  bool negative = false;
  std::string digits;  // without the point, scale decimals included
};

// Example: "-3.5" with scale 4 gives negative true and digits "35000"; ".5" and "-" are refused
// because the whole part is empty.
ScaledDigits ParseScaled(const std::string& text, unsigned scale, const std::string& where) {
  ScaledDigits out;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    out.negative = true;
    ++i;
  }
  std::size_t point = text.find('.', i);
  std::string whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  auto all_digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction) || fraction.size() > scale) {
    Refuse(5, where,
           "'" + text + "' is no number with at most " + std::to_string(scale) + " decimals");
  }
  fraction.append(scale - fraction.size(), '0');
  out.digits = whole + fraction;
  return out;
}

mdb::Currency CurrencyOf(const nlohmann::json& json, const std::string& where) {
  ScaledDigits d = ParseScaled(TextOf(json, where), 4, where);
  unsigned long long magnitude = 0;
  for (char c : d.digits) {
    unsigned digit = static_cast<unsigned>(c - '0');
    // The test runs before the multiply-add, so the accumulation itself never wraps.
    if (magnitude > (std::numeric_limits<unsigned long long>::max() - digit) / 10) {
      Refuse(6, where, "currency value out of range");
    }
    magnitude = magnitude * 10 + digit;
  }
  // A negative value may reach 2^63, one more than the positive limit, because int64 min has that
  // magnitude.
  unsigned long long limit = d.negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (magnitude > limit) Refuse(6, where, "currency value out of range");
  auto scaled =
      d.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  // The stored integer is the value times 10000: "1.5" becomes 15000.
  return mdb::Currency{scaled};
}

mdb::Decimal DecimalOf(const nlohmann::json& json, const std::string& where) {
  const std::string& text = TextOf(json, where);
  std::size_t point = text.find('.');
  // The scale is however many characters follow the point, so ParseScaled never pads here: "12.50"
  // gives scale 2 and digits "1250".
  unsigned scale = point == std::string::npos ? 0 : static_cast<unsigned>(text.size() - point - 1);
  ScaledDigits d = ParseScaled(text, scale, where);
  mdb::Decimal out;
  out.negative = d.negative;
  out.scale = static_cast<std::uint8_t>(scale);
  // The magnitude is four 32-bit words, word 3 the least significant. Each digit multiplies all
  // words by 10 and adds, carrying upward; a carry out of word 0 means more than 128 bits, failure
  // 6.
  for (char c : d.digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
    for (int w = 3; w >= 0; --w) {
      std::uint64_t current =
          std::uint64_t{out.magnitude[static_cast<std::size_t>(w)]} * 10 + carry;
      out.magnitude[static_cast<std::size_t>(w)] = static_cast<std::uint32_t>(current);
      carry = current >> 32;
    }
    if (carry != 0) Refuse(6, where, "decimal value out of range");
  }
  return out;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months 11 and 12 of the previous year, so each year's leap day
  // falls at its end. Trace for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy =
      (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

mdb::Date DateOf(const nlohmann::json& json, const std::string& where) {
  const std::string& text = TextOf(json, where);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
  // %n records how many characters the date and time consumed, so anything left over can be
  // checked as milliseconds.
  int n = std::sscanf(text.c_str(), "%5d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used);
  bool ok = n == 6 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60;
  if (ok && static_cast<std::size_t>(used) < text.size()) {
    int more = 0;
    // Four characters, the point and three digits, must be consumed and end the text: ".500" is
    // accepted, ".5" refused.
    ok = std::sscanf(text.c_str() + used, ".%3d%n", &ms, &more) == 1 &&
         static_cast<std::size_t>(used + more) == text.size() && more == 4;
  }
  if (!ok) Refuse(5, where, "'" + text + "' is no date of the form YYYY-MM-DDTHH:MM:SS[.mmm]");
  constexpr std::int64_t kOleEpochToUnixDays = 25569;
  // Example: 2000-01-01T12:00:00 gives 10957 + 25569 = 36526 days and fraction 43200 *
  // kDaysPerSecond = 0.5, so 36526.5.
  std::int64_t days = DaysFromCivil(y, mo, d) + kOleEpochToUnixDays;
  // The time as Access computes it: its seconds times the length of one
  // second in days. Dividing by 86400 instead can land one unit in the last
  // place away from the value Access stores (30 seconds, for one), and the
  // index key of the row then differs from Access's in its last byte.
  constexpr double kDaysPerSecond = 1.0 / 86400.0;
  double fraction = ((h * 60.0 + mi) * 60.0 + s + ms / 1000.0) * kDaysPerSecond;
  // Before the OLE epoch the days count backwards while the time still counts forwards.
  return mdb::Date{days < 0 ? static_cast<double>(days) - fraction
                            : static_cast<double>(days) + fraction};
}

mdb::Guid GuidOf(const nlohmann::json& json, const std::string& where) {
  const std::string& text = TextOf(json, where);
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  mdb::Guid out;
  std::string hex;
  for (char c : text) {
    if (c != '{' && c != '}' && c != '-') hex += c;
  }
  // The text must be 38 characters with braces and leave 32 hex digits once braces and dashes are
  // removed.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}' || hex.size() != 32 ||
      hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    Refuse(5, where, "'" + text + "' is no GUID in braces");
  }
  // The i-th pair of hex digits becomes byte kOrder[i] of the GUID.
  for (int i = 0; i < 16; ++i) {
    out.bytes[static_cast<std::size_t>(kOrder[i])] = static_cast<std::uint8_t>(
        std::stoul(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16));
  }
  return out;
}

}  // namespace

std::vector<std::byte> FromBase64(const std::string& text, const std::string& where) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Every group of four characters yields up to three bytes; empty text yields no bytes.
  if (text.size() % 4 != 0) Refuse(5, where, "base64 text of a length not divisible by 4");
  std::vector<std::byte> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned n = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int v = value_of(c);
      // '=' counts as padding only in the last group, at its third or fourth character; a data
      // character after padding is refused.
      bool padding = c == '=' && i + 4 == text.size() && k >= 2;
      if (v < 0 && !padding) Refuse(5, where, "no base64 text");
      if (padding)
        ++pad;
      else if (pad > 0)
        Refuse(5, where, "no base64 text");
      // Padding contributes zero bits so n still holds 24 bits; one '=' keeps two bytes, two keep
      // one.
      n = (n << 6) | static_cast<unsigned>(v < 0 ? 0 : v);
    }
    out.push_back(static_cast<std::byte>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::byte>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<std::byte>(n & 0xFF));
  }
  return out;
}

mdb::Value ValueFromJson(const nlohmann::json& json, mdb::ColumnType type,
                         const std::string& where) {
  using mdb::ColumnType;
  // Null is tested before the type, so any column accepts JSON null.
  if (json.is_null()) return mdb::Null{};
  switch (type) {
    case ColumnType::kBoolean:
      if (!json.is_boolean()) Refuse(5, where, "expected true or false, found " + json.dump());
      return json.get<bool>();
    case ColumnType::kByte:
      return IntegerOf<std::uint8_t>(json, where);
    case ColumnType::kInteger:
      return IntegerOf<std::int16_t>(json, where);
    case ColumnType::kLong:
      return IntegerOf<std::int32_t>(json, where);
    case ColumnType::kCurrency:
      return CurrencyOf(json, where);
    case ColumnType::kSingle:
      return static_cast<float>(FloatingOf(json, where));
    case ColumnType::kDouble:
      return FloatingOf(json, where);
    case ColumnType::kDateTime:
      return DateOf(json, where);
    case ColumnType::kText:
      return mdb::Text{TextOf(json, where)};
    case ColumnType::kMemo:
      return mdb::Memo{TextOf(json, where)};
    case ColumnType::kBinary:
    // Binary and FixedBinary share the base64 form and the Binary value.
    case ColumnType::kFixedBinary:
      return mdb::Binary{FromBase64(TextOf(json, where), where)};
    case ColumnType::kOle:
      return mdb::Ole{FromBase64(TextOf(json, where), where)};
    case ColumnType::kGuid:
      return GuidOf(json, where);
    case ColumnType::kDecimal:
      return DecimalOf(json, where);
  }
  // Reached only for a type value no case above handles.
  Refuse(5, where, "a column type the tool cannot write");
}

}  // namespace mdbtool
