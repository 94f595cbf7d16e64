/*
 * Converts a value into the form a field of a given column type stores, following DAO's Variant
 * rules. ConvertForField picks a path from the field's value class. Text targets go through
 * ValueToText and a character limit. Number targets take NumericValue or parse text (a date text
 * first for Date/Time, a plain number as fallback), and NumberForField then rounds and checks the
 * range. Binary and GUID targets accept only values of their own class. Refusals are thrown
 * through ThrowDao with conversion, overflow or field-too-small codes, each naming the field.
 */
#include "jet/value_convert.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>

#include "jet/errors.h"
#include "jet/value_compare.h"
#include "mdb/text/letter_case.h"
#include "platform/utf8.h"

namespace jet {
namespace {

using mdb::ColumnType;

[[noreturn]] void ThrowConversion(const FieldShape& field) {
  ThrowDao(platform::err::kConversionError, dao_source::kField,
           "Data type conversion error: the value does not fit the type of field '" +
               std::string(field.name) + "'.");
}

[[noreturn]] void ThrowOverflow(const FieldShape& field) {
  ThrowDao(platform::err::kOverflow, dao_source::kField,
           "Overflow: the number is outside the range of field '" + std::string(field.name) + "'.");
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number as Visual Basic reads one from text: blanks around it,
// an optional sign, digits with an optional point, an optional exponent.
std::optional<double> ParseNumber(std::string_view text) {
  // Only spaces and tabs count as blanks.
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  // Digits before and after the point are counted together, so "5." and ".5" pass but "." alone
  // does not; "  -1.5e3 " trims, matches to its end and gives -1500.
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // strtod gets a null-terminated copy, since a string_view need not end in one.
  return std::strtod(std::string(s).c_str(), nullptr);
}

std::optional<double> NumberFromText(std::string_view text) {
  std::string_view s = Trim(text);
  // Any letter case of True or False is accepted, True giving -1.
  if (mdb::SameLetters(s, "True")) return -1.0;
  if (mdb::SameLetters(s, "False")) return 0.0;
  return ParseNumber(s);
}

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day ends the year; 719468 moves the count to days
  // since 1970-01-01 and 25569 to days since 1899-12-30. For 1900-01-01: y becomes 1899, era 4,
  // yoe 299, doy 306, doe 109513, and 584388 + 109513 - 719468 + 25569 = 2.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;
}

// "YYYY-MM-DD" with an optional " HH:MM[:SS]".
std::optional<double> DateFromText(std::string_view text) {
  std::string s(Trim(text));
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char tail = 0;
  int fields =
      std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail);
  // Three fields are a date, five add hours and minutes, six add seconds; any text after the
  // seconds fills tail and makes seven, so it is refused, as is an hour without minutes (four).
  if (fields != 3 && fields != 5 && fields != 6) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  double days = static_cast<double>(DaysFromCivil(y, mo, d));
  double time = (h * 3600 + mi * 60 + sec) / 86400.0;
  // Before the base date the time is subtracted, keeping the day's fraction positive: 1899-12-29
  // 12:00 gives -1 - 0.5 = -1.5.
  return days >= 0 ? days + time : days - time;
}

std::string DateToText(double ole) {
  double whole = std::floor(ole);
  // The day is the whole part toward zero and the time the absolute remainder, undoing
  // DateFromText: -1.5 gives day -1 (1899-12-29) and fraction 0.5, printed as 12:00:00.
  double fraction = std::fabs(ole - static_cast<double>(static_cast<std::int64_t>(ole)));
  std::int64_t z = static_cast<std::int64_t>(ole >= 0 ? whole : std::ceil(ole)) - 25569 + 719468;
  // Inverse of DaysFromCivil: days within a 400-year era, then year of era, March-based day of
  // year and month.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  char buffer[96];
  long seconds = std::lround(fraction * 86400.0);
  // A time that rounds to zero seconds is left out, so midnight prints the date alone.
  if (seconds == 0) {
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02ld:%02ld:%02ld",
                  static_cast<long long>(y), m, d, seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return buffer;
}

// A scaled whole number (32-bit words, most significant first) as decimal
// text: `scale` digits after the point, trailing zeros and a bare point
// dropped.
std::string ScaledToText(bool negative, std::array<std::uint32_t, 4> words, int scale) {
  std::string digits;
  bool zero = false;
  // Each pass divides the whole number by 10 word by word, carrying the remainder into the next
  // lower word, and prepends the remainder as a digit; it runs at least once, so zero gives "0".
  while (!zero) {
    std::uint64_t rest = 0;
    zero = true;
    for (std::uint32_t& word : words) {
      std::uint64_t part = (rest << 32) | word;
      word = static_cast<std::uint32_t>(part / 10);
      rest = part % 10;
      zero = zero && word == 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + rest));
  }
  // Leading zeros keep one digit before the point: 5 at scale 4 becomes "00005" and so "0.0005".
  if (static_cast<int>(digits.size()) <= scale) {
    digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  }
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  if (negative && text != "0") text.insert(0, "-");
  return text;
}

std::string CurrencyToText(const mdb::Currency& c) {
  bool negative = c.scaled < 0;
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(c.scaled) + 1 : static_cast<std::uint64_t>(c.scaled);
  return ScaledToText(
      negative,
      {0, 0, static_cast<std::uint32_t>(magnitude >> 32), static_cast<std::uint32_t>(magnitude)},
      4);
}

std::string DecimalToText(const mdb::Decimal& d) {
  return ScaledToText(d.negative, d.magnitude, d.scale);
}

std::string NumberToText(double number, int digits) {
  char buffer[64];
  // Single prints with 7 significant digits and Double with 15, so 1/3 as a Double gives
  // 0.333333333333333.
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, number);
  return buffer;
}

// Banker's rounding, as Visual Basic rounds a number into a whole-number type.
template <typename Int>
Int WholeNumber(double number, const FieldShape& field) {
  // nearbyint rounds in the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
  // gives 4. The negated range test also refuses NaN.
  double rounded = std::nearbyint(number);
  if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
    ThrowOverflow(field);
  }
  return static_cast<Int>(rounded);
}

mdb::Decimal DecimalFrom(double number, const FieldShape& field) {
  // The scaled number must stay below 10^precision: at precision 5 and scale 2, 123.456 becomes
  // 12346 and fits, 1234.5 becomes 123450 and overflows.
  double scaled = std::nearbyint(std::fabs(number) * std::pow(10.0, field.scale));
  if (!(scaled < std::pow(10.0, field.precision))) ThrowOverflow(field);
  mdb::Decimal out;
  // A value that rounds to zero is stored without a sign.
  out.negative = number < 0 && scaled != 0;
  out.precision = field.precision;
  out.scale = field.scale;
  // Fills from index 3, the least significant word, splitting off 2^32 at a time.
  for (int word = 3; word >= 0; --word) {
    out.magnitude[word] = static_cast<std::uint32_t>(std::fmod(scaled, 4294967296.0));
    scaled = std::floor(scaled / 4294967296.0);
  }
  return out;
}

Value NumberForField(double number, const FieldShape& field) {
  switch (field.type) {
    case ColumnType::kBoolean:
      return number != 0;
    case ColumnType::kByte:
      return WholeNumber<std::uint8_t>(number, field);
    case ColumnType::kInteger:
      return WholeNumber<std::int16_t>(number, field);
    case ColumnType::kLong:
      return WholeNumber<std::int32_t>(number, field);
    case ColumnType::kCurrency:
      // The bound keeps number * 10000 within a 64-bit integer.
      if (!(std::fabs(number) < 922337203685477.0)) ThrowOverflow(field);
      return mdb::Currency{static_cast<std::int64_t>(std::nearbyint(number * 10000.0))};
    case ColumnType::kSingle:
      if (std::fabs(number) > std::numeric_limits<float>::max()) ThrowOverflow(field);
      return static_cast<float>(number);
    case ColumnType::kDouble:
      return number;
    case ColumnType::kDateTime:
      return mdb::Date{number};
    case ColumnType::kDecimal:
      return DecimalFrom(number, field);
    default:
      ThrowConversion(field);
  }
}

Value TextForField(std::string text, const FieldShape& field) {
  if (field.type == ColumnType::kText && field.size > 0 &&
      platform::CountCharacters(text) > static_cast<std::size_t>(field.size)) {
    ThrowDao(platform::err::kFieldTooSmall, dao_source::kField,
             "The field '" + std::string(field.name) + "' is too small for the " +
                 std::to_string(platform::CountCharacters(text)) + " characters given (it holds " +
                 std::to_string(field.size) + ").");
  }
  if (field.type == ColumnType::kMemo) return mdb::Memo{std::move(text)};
  return mdb::Text{std::move(text)};
}

Value BytesForField(std::vector<std::byte> bytes, const FieldShape& field) {
  if (field.type == ColumnType::kBinary && field.size > 0 &&
      bytes.size() > static_cast<std::size_t>(field.size)) {
    ThrowDao(platform::err::kFieldTooSmall, dao_source::kField,
             "The field '" + std::string(field.name) + "' is too small for the " +
                 std::to_string(bytes.size()) + " bytes given.");
  }
  // Any other binary type, Fixed binary included, is held as Binary; only Binary fields are
  // checked against a size here.
  if (field.type == ColumnType::kOle) return mdb::Ole{std::move(bytes)};
  return mdb::Binary{std::move(bytes)};
}

}  // namespace

std::string ValueToText(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, mdb::Null>) {
          return "";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, float>) {
          return NumberToText(v, 7);
        } else if constexpr (std::is_same_v<T, double>) {
          return NumberToText(v, 15);
        } else if constexpr (std::is_integral_v<T>) {
          return std::to_string(static_cast<long long>(v));
        } else if constexpr (std::is_same_v<T, mdb::Currency>) {
          return CurrencyToText(v);
        } else if constexpr (std::is_same_v<T, mdb::Date>) {
          return DateToText(v.ole);
        } else if constexpr (std::is_same_v<T, mdb::Text> || std::is_same_v<T, mdb::Memo>) {
          return v.utf8;
        } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
          return DecimalToText(v);
        } else {
          return std::string();
        }
      },
      value);
}

Value ConvertForField(const Value& value, const FieldShape& field) {
  if (mdb::IsNull(value)) return value;
  ValueClass from = ClassOf(value);
  switch (ClassOfColumn(field.type)) {
    case ValueClass::kText:
      if (from == ValueClass::kBinary || from == ValueClass::kGuid) ThrowConversion(field);
      return TextForField(ValueToText(value), field);
    case ValueClass::kNumber: {
      if (from == ValueClass::kNumber) {
        // A date into a Date/Time field is kept as it is; other numbers, Booleans included, go
        // through their double, so True into a Long field stores -1.
        if (field.type == ColumnType::kDateTime && std::holds_alternative<mdb::Date>(value)) {
          return value;
        }
        return NumberForField(NumericValue(value), field);
      }
      if (from != ValueClass::kText) ThrowConversion(field);
      const std::string text = ValueToText(value);
      std::optional<double> number =
          field.type == ColumnType::kDateTime ? DateFromText(text) : NumberFromText(text);
      if (!number && field.type == ColumnType::kDateTime) number = ParseNumber(text);
      if (!number) ThrowConversion(field);
      return NumberForField(*number, field);
    }
    case ValueClass::kBinary:
      // Only Binary or OLE values go into binary fields; text is refused.
      if (const auto* b = std::get_if<mdb::Binary>(&value)) return BytesForField(b->bytes, field);
      if (const auto* o = std::get_if<mdb::Ole>(&value)) return BytesForField(o->bytes, field);
      ThrowConversion(field);
    case ValueClass::kGuid:
      if (std::holds_alternative<mdb::Guid>(value)) return value;
      ThrowConversion(field);
    case ValueClass::kNull:
      break;
  }
  ThrowConversion(field);
}

}  // namespace jet
