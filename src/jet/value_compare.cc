/*
 * Sorts values into the classes a comparison can tell apart and compares two values within one
 * class. Text is compared with letter case folded, Binary, OLE and GUID values byte by byte, and
 * every other kind as a double through NumericValue. SortCompare wraps CompareValues and places
 * Null first. AppendEqualityKey builds byte keys that match exactly where CompareValues finds
 * equality. Callers check Comparable first, since a mismatched pair compares as 0.
 */
#include "jet/value_compare.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "mdb/text/letter_case.h"

namespace jet {
namespace {

double DecimalValue(const mdb::Decimal& d) {
  double magnitude = 0;
  // Words are read most significant first, each step shifting the total by 2^32, then the scale
  // divides by ten per digit; magnitude {0,0,0,12345} with scale 2 gives 123.45.
  for (std::uint32_t word : d.magnitude) magnitude = magnitude * 4294967296.0 + word;
  for (int i = 0; i < d.scale; ++i) magnitude /= 10;
  return d.negative ? -magnitude : magnitude;
}

const std::string* TextOf(const Value& value) {
  if (const auto* t = std::get_if<mdb::Text>(&value)) return &t->utf8;
  if (const auto* m = std::get_if<mdb::Memo>(&value)) return &m->utf8;
  return nullptr;
}

const std::vector<std::byte>* BytesOf(const Value& value) {
  if (const auto* b = std::get_if<mdb::Binary>(&value)) return &b->bytes;
  if (const auto* o = std::get_if<mdb::Ole>(&value)) return &o->bytes;
  return nullptr;
}

// Needs only operator<, so it serves both byte vectors and GUID arrays, which compare
// lexicographically.
template <typename T>
int ThreeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

ValueClass ClassOf(const Value& value) {
  // Null is tested first, and anything not text, bytes or GUID counts as a number, Booleans and
  // dates included.
  if (mdb::IsNull(value)) return ValueClass::kNull;
  if (TextOf(value)) return ValueClass::kText;
  if (BytesOf(value)) return ValueClass::kBinary;
  if (std::holds_alternative<mdb::Guid>(value)) return ValueClass::kGuid;
  return ValueClass::kNumber;
}

ValueClass ClassOfColumn(mdb::ColumnType type) {
  switch (type) {
    case mdb::ColumnType::kText:
    case mdb::ColumnType::kMemo:
      return ValueClass::kText;
    case mdb::ColumnType::kBinary:
    case mdb::ColumnType::kOle:
    case mdb::ColumnType::kFixedBinary:
      return ValueClass::kBinary;
    case mdb::ColumnType::kGuid:
      return ValueClass::kGuid;
    default:
      return ValueClass::kNumber;
  }
}

bool Comparable(ValueClass a, ValueClass b) {
  return a == ValueClass::kNull || b == ValueClass::kNull || a == b;
}

double NumericValue(const Value& value) {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          // True is -1, so among numbers True sorts before False (0).
          return v ? -1.0 : 0.0;
        } else if constexpr (std::is_arithmetic_v<T>) {
          return static_cast<double>(v);
        } else if constexpr (std::is_same_v<T, mdb::Currency>) {
          // Currency is stored scaled by 10000, so 12345 gives 1.2345.
          return static_cast<double>(v.scaled) / 10000.0;
        } else if constexpr (std::is_same_v<T, mdb::Date>) {
          return v.ole;
        } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
          return DecimalValue(v);
        } else {
          return 0.0;
        }
      },
      value);
}

std::optional<int> CompareValues(const Value& a, const Value& b) {
  if (mdb::IsNull(a) || mdb::IsNull(b)) return std::nullopt;
  if (const std::string* x = TextOf(a)) {
    const std::string* y = TextOf(b);
    // When b is not text the pair counts as equal; Comparable is to rule this out beforehand.
    return y ? mdb::CompareFolded(*x, *y) : 0;
  }
  if (const auto* x = BytesOf(a)) {
    const auto* y = BytesOf(b);
    return y ? ThreeWay(*x, *y) : 0;
  }
  if (const auto* x = std::get_if<mdb::Guid>(&a)) {
    const auto* y = std::get_if<mdb::Guid>(&b);
    return y ? ThreeWay(x->bytes, y->bytes) : 0;
  }
  // Numbers of different kinds meet as doubles, so a Long 3 equals a Currency whose scaled value
  // is 30000.
  return ThreeWay(NumericValue(a), NumericValue(b));
}

int SortCompare(const Value& a, const Value& b) {
  bool a_null = mdb::IsNull(a);
  bool b_null = mdb::IsNull(b);
  // Two Nulls are equal and a Null sorts before any value, so CompareValues below never returns
  // nullopt.
  if (a_null || b_null) return a_null == b_null ? 0 : (a_null ? -1 : 1);
  return *CompareValues(a, b);
}

// Each part ends with a mark of its kind, after its length where it has one,
// so that the key of several values reads back one way only (from its end).
void AppendEqualityKey(std::string& key, const Value& value) {
  // Text and byte parts vary in length, so each is followed by its byte count as a 4-byte integer
  // in host order, then its mark; text "Ab" folds to "ab" and appends 'a', 'b', the count 2 and
  // 'T'.
  const auto append_length_and_mark = [&](std::size_t start, char mark) {
    const auto length = static_cast<std::uint32_t>(key.size() - start);
    char bytes[sizeof length];
    std::memcpy(bytes, &length, sizeof length);
    key.append(bytes, sizeof bytes);
    key += mark;
  };
  switch (ClassOf(value)) {
    case ValueClass::kText: {
      const std::size_t start = key.size();
      mdb::AppendFoldedCase(key, *TextOf(value));
      append_length_and_mark(start, 'T');
      return;
    }
    case ValueClass::kBinary:
    case ValueClass::kGuid: {
      const std::size_t start = key.size();
      if (const auto* bytes = BytesOf(value)) {
        key.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      } else {
        const auto& guid = std::get<mdb::Guid>(value).bytes;
        key.append(reinterpret_cast<const char*>(guid.data()), guid.size());
      }
      append_length_and_mark(start, 'B');
      return;
    }
    case ValueClass::kNumber: {
      double number = NumericValue(value);
      // -0.0 == 0 holds, so -0 is rewritten as +0 and both give the same bits.
      if (number == 0) number = 0;  // one key for +0 and -0
      char bits[sizeof number];
      std::memcpy(bits, &number, sizeof number);
      key.append(bits, sizeof bits);
      key += 'N';
      return;
    }
    case ValueClass::kNull:
      key += '0';
      return;
  }
}

}  // namespace jet
