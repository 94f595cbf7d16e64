/*
 * Converts a value given for a field into the Value alternative the column's type reads back as.
 * CoerceToColumn dispatches on the column type. Numeric targets go through AsDouble and Number,
 * except that small integer alternatives take the exact AsExactInteger path, and Currency is
 * handled in scaled integers. Decimals are built on a four-word 128-bit magnitude with
 * multiply-by-ten, divide-by-ten and digit-count helpers. Text passes through StorableText.
 * Failures are thrown as type mismatch or overflow.
 */
#include "mdb/table/value_coercion.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "mdb/base/errors.h"
#include "platform/error.h"
#include "platform/windows1252.h"

namespace mdb {
namespace {

constexpr double kCurrencyScale = 10000.0;

[[noreturn]] void Mismatch(const ColumnDefinition& column) {
  ThrowFailure(platform::err::kTypeMismatch,
               "The value does not match the type of field '" + column.name + "'.");
}

[[noreturn]] void Overflow(const ColumnDefinition& column) {
  ThrowFailure(platform::err::kOverflow,
               "The value is out of range for field '" + column.name + "'.");
}

// A number parsed from text the way Val-like conversion accepts it: the whole
// text (blanks around it allowed) must be a number.
std::optional<double> ParseNumber(const std::string& text) {
  // strtod skips leading whitespace. Trailing blanks and tabs are allowed, and anything else after
  // the number gives nullopt: " 12.5 " gives 12.5, "12abc" nothing. ERANGE also gives nullopt, so
  // text out of double range is a type mismatch, not an overflow.
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return v;
}

double DecimalToDouble(const Decimal& d) {
  double v = 0;
  // Words run most significant first: {0,0,1,5} with scale 2 is (4294967296 + 5) / 100.
  for (std::uint32_t word : d.magnitude) v = v * 4294967296.0 + word;
  v /= std::pow(10.0, d.scale);
  return d.negative ? -v : v;
}

// The numeric content of a value, or nullopt when it has none.
std::optional<double> AsDouble(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return v ? -1.0 : 0.0;  // DAO's True is -1
        } else if constexpr (std::is_arithmetic_v<T>) {
          return static_cast<double>(v);
        } else if constexpr (std::is_same_v<T, Currency>) {
          // Scaled ten-thousandths: 12345 gives 1.2345.
          return static_cast<double>(v.scaled) / kCurrencyScale;
        } else if constexpr (std::is_same_v<T, Date>) {
          return v.ole;
        } else if constexpr (std::is_same_v<T, Decimal>) {
          return DecimalToDouble(v);
        } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, Memo>) {
          return ParseNumber(v.utf8);
        } else {
          // Every other alternative has no numeric content, which Number turns into a type
          // mismatch.
          return std::nullopt;
        }
      },
      value);
}

// An exact whole number when the value is one (keeps 64-bit precision).
std::optional<std::int64_t> AsExactInteger(const Value& value) {
  // Only Byte, Integer, Long and Boolean count here; Double, Single, Currency and Decimal go the
  // rounding paths.
  if (auto* v = std::get_if<std::uint8_t>(&value)) return *v;
  if (auto* v = std::get_if<std::int16_t>(&value)) return *v;
  if (auto* v = std::get_if<std::int32_t>(&value)) return *v;
  if (auto* v = std::get_if<bool>(&value)) return *v ? -1 : 0;
  return std::nullopt;
}

double Number(const ColumnDefinition& column, const Value& value) {
  std::optional<double> v = AsDouble(value);
  if (!v) Mismatch(column);
  // This also catches inf or nan that strtod read from text.
  if (!std::isfinite(*v)) Overflow(column);
  return *v;
}

template <typename T>
T ToInteger(const ColumnDefinition& column, const Value& value) {
  // Each path ends in a whole number held in a double, which is then range-checked against T:
  // 254.5 rounds to 254 and fits a Byte, while 255.5 rounds to 256 and overflows.
  double rounded;
  if (std::optional<std::int64_t> exact = AsExactInteger(value)) {
    rounded = static_cast<double>(*exact);
  } else if (const Currency* c = std::get_if<Currency>(&value)) {
    // Ten-thousandths rounded half to even to a whole number.
    std::int64_t whole = c->scaled / 10000;
    // C++ division truncates toward zero, so a negative amount gives a negative rest: -25000 gives
    // whole -2, rest -5000, and -2 is even so it stays; -35000 gives -3 and then -4. Positive:
    // 25000 stays 2, 35000 becomes 4.
    std::int64_t rest = c->scaled % 10000;
    if (rest > 5000 || (rest == 5000 && whole % 2 != 0)) ++whole;
    if (rest < -5000 || (rest == -5000 && whole % 2 != 0)) --whole;
    rounded = static_cast<double>(whole);
  } else {
    // nearbyint uses the current rounding mode, which is to-nearest-even by default.
    rounded = std::nearbyint(Number(column, value));  // the default mode: half to even
  }
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max()))
    Overflow(column);
  return static_cast<T>(rounded);
}

Currency ToCurrency(const ColumnDefinition& column, const Value& value) {
  if (const Currency* c = std::get_if<Currency>(&value)) return *c;
  // A 32-bit whole number times 10000 always fits in 64 bits.
  if (std::optional<std::int64_t> exact = AsExactInteger(value)) return Currency{*exact * 10000};
  // Example: 1.23456 scales to 12345.6 and rounds to 12346. The bound is about 2^63, with the
  // upper end excluded.
  double scaled = std::nearbyint(Number(column, value) * kCurrencyScale);
  if (scaled < -9.2233720368547758e18 || scaled >= 9.2233720368547758e18) Overflow(column);
  return Currency{static_cast<std::int64_t>(scaled)};
}

// --- Decimal -------------------------------------------------------------

using Magnitude = std::array<std::uint32_t, 4>;  // most significant word first

bool IsZero(const Magnitude& m) {
  return m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0;
}

// m * 10; false on overflow of 128 bits.
bool TimesTen(Magnitude& m) {
  std::uint64_t carry = 0;
  // Runs from the least significant word (index 3) up, carrying the high half of each product; a
  // carry left after word 0 means more than 128 bits.
  for (std::size_t i = m.size(); i-- > 0;) {
    std::uint64_t v = std::uint64_t{m[i]} * 10 + carry;
    m[i] = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  return carry == 0;
}

// m / 10, returning the remainder.
std::uint32_t DivideByTen(Magnitude& m) {
  std::uint64_t rest = 0;
  // Long division from the most significant word down, each step dividing the remainder so far
  // joined with the next word.
  for (std::uint32_t& word : m) {
    std::uint64_t v = (rest << 32) | word;
    word = static_cast<std::uint32_t>(v / 10);
    rest = v % 10;
  }
  return static_cast<std::uint32_t>(rest);
}

// Zero has 0 digits, which passes any precision check.
std::size_t DigitCount(Magnitude m) {
  std::size_t digits = 0;
  while (!IsZero(m)) {
    DivideByTen(m);
    ++digits;
  }
  return digits;
}

void AddOne(Magnitude& m) {
  // Adds one at the least significant word and carries only while words wrap to 0.
  for (std::size_t i = m.size(); i-- > 0;) {
    if (++m[i] != 0) return;
  }
}

Decimal FromInteger(std::int64_t v) {
  Decimal d;
  d.negative = v < 0;
  std::uint64_t magnitude =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  d.magnitude[2] = static_cast<std::uint32_t>(magnitude >> 32);
  d.magnitude[3] = static_cast<std::uint32_t>(magnitude);
  return d;
}

// The source is taken as given Decimal, exact integer, Currency at scale 4, or a double scaled by
// the column's scale and rounded half to even. Then it is moved to the column's scale. Example:
// Currency 12345 (1.2345) into scale 2 drops a 5 and then a 4, giving 123. 12351 drops 1 and then
// 5, giving 124. Only the last dropped digit decides, which matches rounding on the first digit
// removed.
Decimal ToDecimal(const ColumnDefinition& column, const Value& value) {
  Decimal d;
  if (const Decimal* given = std::get_if<Decimal>(&value)) {
    d = *given;
  } else if (std::optional<std::int64_t> exact = AsExactInteger(value)) {
    d = FromInteger(*exact);
  } else if (const Currency* c = std::get_if<Currency>(&value)) {
    d = FromInteger(c->scaled);
    d.scale = 4;
  } else {
    double scaled = std::nearbyint(Number(column, value) * std::pow(10.0, column.scale));
    if (std::fabs(scaled) >= 9.2e18) Overflow(column);
    d = FromInteger(static_cast<std::int64_t>(scaled));
    d.scale = column.scale;
  }
  // To the column's scale: more places are rounded half away from zero.
  while (d.scale < column.scale) {
    // Widening the scale multiplies by ten each step and overflows past 128 bits.
    if (!TimesTen(d.magnitude)) Overflow(column);
    ++d.scale;
  }
  while (d.scale > column.scale) {
    std::uint32_t rest = DivideByTen(d.magnitude);
    --d.scale;
    if (d.scale == column.scale && rest >= 5) AddOne(d.magnitude);
  }
  // The digit count must not exceed precision, with a precision of 0 treated as 1. A zero result
  // never keeps a minus sign.
  if (DigitCount(d.magnitude) > std::max<std::size_t>(column.precision, 1)) Overflow(column);
  if (IsZero(d.magnitude)) d.negative = false;
  d.precision = column.precision;
  d.scale = column.scale;
  return d;
}

// --- Text ------------------------------------------------------------------

std::string TextOf(const ColumnDefinition& column, const Value& value) {
  if (const Text* t = std::get_if<Text>(&value)) return t->utf8;
  if (const Memo* m = std::get_if<Memo>(&value)) return m->utf8;
  // Whole numbers are written in decimal; Boolean gives "-1" or "0". Any other numeric type is a
  // mismatch.
  if (std::optional<std::int64_t> exact = AsExactInteger(value)) return std::to_string(*exact);
  Mismatch(column);
}

// Jet 3 keeps text in single bytes: what it stores is what reads back.
std::string StorableText(const Format& format, std::string text) {
  if (format.jet4()) return text;
  // For Jet 3 the text is sent through Windows-1252 and back, so the returned value equals what a
  // later read gives.
  return platform::Windows1252ToUtf8(platform::Utf8ToWindows1252(text));
}

std::vector<std::byte> BytesOf(const ColumnDefinition& column, const Value& value) {
  if (const Binary* b = std::get_if<Binary>(&value)) return b->bytes;
  if (const Ole* o = std::get_if<Ole>(&value)) return o->bytes;
  Mismatch(column);
}

}  // namespace

Value CoerceToColumn(const ColumnDefinition& column, const Format& format, const Value& value) {
  // The Null test comes first, so no Null reaches the type conversions.
  if (IsNull(value)) {
    if (column.type == ColumnType::kBoolean) return false;
    return Null{};
  }
  switch (column.type) {
    case ColumnType::kBoolean:
      if (const bool* b = std::get_if<bool>(&value)) return *b;
      // Nonzero numbers, numeric text included, are Yes: text "0" is No, "abc" a mismatch.
      return Number(column, value) != 0;
    case ColumnType::kByte:
      return ToInteger<std::uint8_t>(column, value);
    case ColumnType::kInteger:
      return ToInteger<std::int16_t>(column, value);
    case ColumnType::kLong:
      return ToInteger<std::int32_t>(column, value);
    case ColumnType::kCurrency:
      return ToCurrency(column, value);
    case ColumnType::kSingle: {
      // A float is kept as it is; a wider value beyond FLT_MAX in magnitude overflows, while
      // smaller ones are rounded to float.
      if (const float* f = std::get_if<float>(&value)) return *f;
      double v = Number(column, value);
      if (std::fabs(v) > FLT_MAX) Overflow(column);
      return static_cast<float>(v);
    }
    case ColumnType::kDouble:
      return Number(column, value);
    case ColumnType::kDateTime:
      if (const Date* d = std::get_if<Date>(&value)) return *d;
      // A number becomes the OLE date value directly.
      return Date{Number(column, value)};
    case ColumnType::kGuid:
      // Only a GUID is accepted; there is no conversion from text or numbers.
      if (const Guid* g = std::get_if<Guid>(&value)) return *g;
      Mismatch(column);
    case ColumnType::kDecimal:
      return ToDecimal(column, value);
    case ColumnType::kText:
      return Text{StorableText(format, TextOf(column, value))};
    case ColumnType::kMemo:
      return Memo{StorableText(format, TextOf(column, value))};
    case ColumnType::kBinary:
    // Fixed and variable Binary both come back as the Binary alternative.
    case ColumnType::kFixedBinary:
      return Binary{BytesOf(column, value)};
    case ColumnType::kOle:
      return Ole{BytesOf(column, value)};
  }
  // Reached only for a column type the switch does not list.
  Mismatch(column);
}

}  // namespace mdb
