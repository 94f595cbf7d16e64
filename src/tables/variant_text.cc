/*
 * Turns jet::Value variants into texts and 16-bit integers the way a Variant assignment would.
 * JoinedText visits each alternative with an Overload of lambdas. TextOf adds a Null check in
 * front of JoinedText. Integer16Of sends numbers through Rounded16 and texts through NumberInText.
 * Every failure is raised as a run-time error on the run state's environment and is never returned
 * as a value.
 */
#include "tables/variant_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

#include "run/runtime_error.h"

namespace tables {
namespace {

// Merges the call operators of all lambdas into one visitor for std::visit. The deduction guide
// below lets Overload{...} be written without template arguments.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Up to `digits` significant digits, without trailing zeros.
std::string Shortest(double value, int digits) {
  // 48 bytes hold %G output of up to 15 significant digits with sign, decimal point and exponent.
  char buffer[48];
  // %G drops trailing zeros and switches to exponent form for large or tiny values: 45.5 gives
  // "45.5", 310.0 gives "310" and 1e20 gives "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  return buffer;
}

// scaled is the amount times 10000. Example: -123450 gives magnitude 123450, integer part 12 and
// remainder 3450, trimmed to "345", so the result is "-12.345".
std::string CurrencyText(std::int64_t scaled) {
  const bool negative = scaled < 0;
  // The negation is done in unsigned arithmetic, so the most negative int64 does not overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  // Left-pads the remainder to four digits: 10005 gives 1 and "0005", so the text is "1.0005" and
  // not "1.5".
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

[[noreturn]] void RaiseTypeMismatch(run::RunState& state) {
  run::RaiseRuntimeError(state.Env, platform::err::kTypeMismatch, "Type mismatch");
}

// Non-finite values raise Overflow before any rounding is tried.
std::int16_t Rounded16(run::RunState& state, double value) {
  if (!std::isfinite(value)) {
    run::RaiseRuntimeError(state.Env, platform::err::kOverflow, "Overflow");
  }
  const double rounded = std::nearbyint(value);  // the default mode rounds half to even
  // The range is checked after rounding. 32767.4 passes as 32767, while 32767.5 rounds to the even
  // 32768 and overflows.
  if (rounded < -32768.0 || rounded > 32767.0) {
    run::RaiseRuntimeError(state.Env, platform::err::kOverflow, "Overflow");
  }
  return static_cast<std::int16_t>(rounded);
}

// Only blanks are trimmed. A leading plus is skipped because from_chars rejects it. " 12 " gives
// 12, while an empty or all-blank text and "12a" are a type mismatch.
std::int16_t NumberInText(run::RunState& state, const std::string& text) {
  std::size_t begin = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  if (begin == std::string::npos) RaiseTypeMismatch(state);
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  if (*first == '+') ++first;
  double number = 0;
  const auto result = std::from_chars(first, last, number);
  // The ptr check rejects trailing characters at which from_chars stops early.
  if (result.ec != std::errc() || result.ptr != last) RaiseTypeMismatch(state);
  return Rounded16(state, number);
}

}  // namespace

bool IsTextValue(const jet::Value& value) {
  return std::holds_alternative<mdb::Text>(value) || std::holds_alternative<mdb::Memo>(value);
}

// Null gives an empty text, and Guid and Decimal give "?". Binary and Ole bytes are copied into
// the string unchanged. A float is printed with 7 significant digits, so 5.5f shows as "5.5". A
// Date comes out as its OLE serial number, not as a formatted date.
std::string JoinedText(const jet::Value& value) {
  return std::visit(
      Overload{
          [](const mdb::Null&) -> std::string { return ""; },
          [](bool b) -> std::string { return b ? "True" : "False"; },
          [](std::uint8_t v) -> std::string { return std::to_string(v); },
          [](std::int16_t v) -> std::string { return std::to_string(v); },
          [](std::int32_t v) -> std::string { return std::to_string(v); },
          [](const mdb::Currency& c) { return CurrencyText(c.scaled); },
          [](float f) { return Shortest(f, 7); },
          [](double d) { return Shortest(d, 15); },
          [](const mdb::Date& d) { return Shortest(d.ole, 15); },
          [](const mdb::Text& t) { return t.utf8; },
          [](const mdb::Memo& m) { return m.utf8; },
          [](const mdb::Binary& b) {
            return std::string(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size());
          },
          [](const mdb::Ole& o) {
            return std::string(reinterpret_cast<const char*>(o.bytes.data()), o.bytes.size());
          },
          [](const mdb::Guid&) -> std::string { return "?"; },
          [](const mdb::Decimal&) -> std::string { return "?"; },
      },
      value);
}

// Only Null behaves differently from JoinedText. Every other value gives the same text JoinedText
// gives.
std::string TextOf(run::RunState& state, const jet::Value& value) {
  if (mdb::IsNull(value)) {
    run::RaiseRuntimeError(state.Env, platform::err::kInvalidUseOfNull, "Invalid use of Null");
  }
  return JoinedText(value);
}

// True becomes -1 and False 0. Int32 goes through run::ToInt16. Currency is divided by 10000
// before rounding. Date, Binary, Guid and every other unlisted alternative raise Type mismatch.
std::int16_t Integer16Of(run::RunState& state, const jet::Value& value) {
  return std::visit(Overload{
                        [&](const mdb::Null&) -> std::int16_t {
                          run::RaiseRuntimeError(state.Env, platform::err::kInvalidUseOfNull,
                                                 "Invalid use of Null");
                        },
                        [](bool b) -> std::int16_t { return b ? -1 : 0; },
                        [](std::uint8_t v) -> std::int16_t { return v; },
                        [](std::int16_t v) -> std::int16_t { return v; },
                        [&](std::int32_t v) { return run::ToInt16(state.Env, v); },
                        [&](const mdb::Currency& c) {
                          // Example: scaled 25000 is 2.5, which rounds to the even 2; 35000 gives
                          // 4.
                          return Rounded16(state, static_cast<double>(c.scaled) / 1e4);
                        },
                        [&](float f) { return Rounded16(state, f); },
                        [&](double d) { return Rounded16(state, d); },
                        [&](const mdb::Text& t) { return NumberInText(state, t.utf8); },
                        [&](const mdb::Memo& m) { return NumberInText(state, m.utf8); },
                        [&](const auto&) -> std::int16_t { RaiseTypeMismatch(state); },
                    },
                    value);
}

}  // namespace tables
