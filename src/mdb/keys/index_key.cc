#include "mdb/keys/index_key.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "mdb/base/big_endian.h"
#include "mdb/base/errors.h"
#include "mdb/keys/index_key_text.h"

namespace mdb::index_key {

namespace {

// Flag bytes that open every column of a key.
constexpr std::uint8_t kValueFlag = 0x7F;  // inverted (0x80) when descending
constexpr std::uint8_t kNullFlag = 0x00;   // inverted (0xFF) when descending

constexpr std::uint8_t kYes = 0x00;  // Yes sorts before No
constexpr std::uint8_t kNo = 0xFF;

// Binary values are cut in 8-byte segments, each followed by a length byte.
constexpr std::size_t kSegmentLength = 8;
constexpr std::uint8_t kMoreSegments = 9;

[[noreturn]] void ThrowMismatch(ColumnType type) {
  ThrowFailure(platform::err::kTypeMismatch, "The value does not fit index column type " +
                                                 std::string(ColumnTypeName(type)) + ".");
}

template <typename T>
const T& ValueAs(const KeyPart& part) {
  const T* value = std::get_if<T>(&part.value);
  if (value == nullptr) ThrowMismatch(part.type);
  return *value;
}

// Byte, Integer and Long columns take a value of any integer type.
std::int64_t IntegerOf(const KeyPart& part) {
  if (const auto* byte = std::get_if<std::uint8_t>(&part.value)) return *byte;
  if (const auto* integer = std::get_if<std::int16_t>(&part.value)) return *integer;
  return ValueAs<std::int32_t>(part);
}

const std::string& TextOf(const KeyPart& part) {
  if (const auto* memo = std::get_if<Memo>(&part.value)) return memo->utf8;
  return ValueAs<Text>(part).utf8;
}

// A stored GUID keeps its first three groups little-endian; the key takes
// the bytes in the order the GUID is written out.
std::array<std::uint8_t, 16> GuidTextOrder(const Guid& stored) {
  std::array<std::uint8_t, 16> bytes = stored.bytes;
  std::reverse(bytes.begin(), bytes.begin() + 4);
  std::reverse(bytes.begin() + 4, bytes.begin() + 6);
  std::reverse(bytes.begin() + 6, bytes.begin() + 8);
  return bytes;
}

std::vector<std::uint8_t> Octets(const std::vector<std::byte>& bytes) {
  std::vector<std::uint8_t> out(bytes.size());
  std::transform(bytes.begin(), bytes.end(), out.begin(),
                 [](std::byte b) { return static_cast<std::uint8_t>(b); });
  return out;
}

std::int64_t CheckedInteger(const KeyPart& part, std::int64_t low, std::int64_t high) {
  const std::int64_t value = IntegerOf(part);
  if (value < low || value > high)
    ThrowFailure(platform::err::kOverflow,
                 "The value " + std::to_string(value) + " is out of range for its index column.");
  return value;
}

// Signed integers: big-endian two's complement with the sign bit flipped,
// so negative numbers sort first.
void AppendSigned(std::vector<std::uint8_t>& out, std::int64_t value, int bytes) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << (8 * bytes - 1));
  AppendBigEndian(out, bits, bytes);
}

// Floating point: positive numbers get the sign bit flipped, negative ones
// are inverted entirely, so the bytes sort as the numbers.
void AppendFloating(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
  const std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
  const std::uint64_t mask = bytes == 8 ? ~std::uint64_t{0} : (sign << 1) - 1;
  bits = (bits & sign) != 0 ? (~bits & mask) : (bits ^ sign);
  AppendBigEndian(out, bits, bytes);
}

// Decimal as Jet 3/4 write it: a sign byte (FF positive, 00 negative) and
// the 128-bit magnitude big-endian, inverted when the number is negative in
// an ascending column or positive in a descending one. (Descending Decimal
// indexes thus misorder negative numbers; Jet 4 does the same.)
void AppendDecimal(std::vector<std::uint8_t>& out, const Decimal& value, bool ascending) {
  const bool invert = value.negative == ascending;
  out.push_back(value.negative ? 0x00 : 0xFF);
  for (std::uint32_t word : value.magnitude) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      const auto b = static_cast<std::uint8_t>(word >> shift);
      out.push_back(invert ? static_cast<std::uint8_t>(~b) : b);
    }
  }
}

// GUID and Binary: segments of 8 bytes, each followed by 9 while more
// follow; the last segment is zero-padded and followed by its length.
// Descending inverts the data but not the 9s; the last length is inverted.
void AppendSegmented(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data,
                     bool ascending) {
  std::size_t pos = 0;
  while (data.size() - pos > kSegmentLength) {
    for (std::size_t i = 0; i < kSegmentLength; ++i)
      out.push_back(ascending ? data[pos + i] : static_cast<std::uint8_t>(~data[pos + i]));
    out.push_back(kMoreSegments);
    pos += kSegmentLength;
  }
  if (pos == data.size()) return;
  const std::size_t last_start = out.size();
  const std::size_t rest = data.size() - pos;
  out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos), data.end());
  out.insert(out.end(), kSegmentLength - rest, 0);
  out.push_back(static_cast<std::uint8_t>(rest));
  if (!ascending) InvertFrom(out, last_start);
}

void AppendText(std::vector<std::uint8_t>& out, TextOrder order, const KeyPart& part) {
  const std::u16string text = KeyCharacters(TextOf(part));
  if (order == TextOrder::kGeneralJet4)
    AppendJet4GeneralText(text, part.ascending, out);
  else
    AppendJet3GeneralText(text, part.ascending, out);
}

// Values whose descending form is the plain inverse of the ascending form.
void AppendInvertible(std::vector<std::uint8_t>& out, const KeyPart& part) {
  const std::size_t start = out.size();
  switch (part.type) {
    case ColumnType::kByte:
      out.push_back(static_cast<std::uint8_t>(CheckedInteger(part, 0, 255)));
      break;
    case ColumnType::kInteger:
      AppendSigned(out, CheckedInteger(part, INT16_MIN, INT16_MAX), 2);
      break;
    case ColumnType::kLong:
      AppendSigned(out, CheckedInteger(part, INT32_MIN, INT32_MAX), 4);
      break;
    case ColumnType::kCurrency:
      AppendSigned(out, ValueAs<Currency>(part).scaled, 8);
      break;
    case ColumnType::kSingle:
      AppendFloating(out, std::bit_cast<std::uint32_t>(ValueAs<float>(part)), 4);
      break;
    case ColumnType::kDouble:
      AppendFloating(out, std::bit_cast<std::uint64_t>(ValueAs<double>(part)), 8);
      break;
    case ColumnType::kDateTime:
      AppendFloating(out, std::bit_cast<std::uint64_t>(ValueAs<Date>(part).ole), 8);
      break;
    default:
      ThrowMismatch(part.type);
  }
  if (!part.ascending) InvertFrom(out, start);
}

void AppendPart(std::vector<std::uint8_t>& out, TextOrder order, const KeyPart& part) {
  const auto flag = [&](std::uint8_t ascending_flag) {
    out.push_back(part.ascending ? ascending_flag : static_cast<std::uint8_t>(~ascending_flag));
  };
  // Yes/No columns hold no Null; a missing value is No.
  if (part.type == ColumnType::kBoolean) {
    const bool yes = std::holds_alternative<Null>(part.value) ? false : ValueAs<bool>(part);
    flag(kValueFlag);
    flag(yes ? kYes : kNo);
    return;
  }
  if (std::holds_alternative<Null>(part.value)) {
    flag(kNullFlag);
    return;
  }
  flag(kValueFlag);
  switch (part.type) {
    case ColumnType::kText:
    case ColumnType::kMemo:
      AppendText(out, order, part);
      return;
    case ColumnType::kGuid:
      AppendSegmented(out, GuidTextOrder(ValueAs<Guid>(part)), part.ascending);
      return;
    case ColumnType::kBinary:
    case ColumnType::kFixedBinary:
      AppendSegmented(out, Octets(ValueAs<Binary>(part).bytes), part.ascending);
      return;
    case ColumnType::kDecimal:
      if (order != TextOrder::kGeneralJet4) ThrowMismatch(part.type);
      AppendDecimal(out, ValueAs<Decimal>(part), part.ascending);
      return;
    default:
      AppendInvertible(out, part);
      return;
  }
}

}  // namespace

TextOrder TextOrderFor(KeyFormat format, SortOrder order) {
  if (order.locale == kGeneralSortOrder || order.locale == 0) {
    if (format == KeyFormat::kJet3) return TextOrder::kGeneralJet3;
    if (order.version == 0) return TextOrder::kGeneralJet4;
  }
  ThrowFailure(platform::err::kInvalidArgument, "Sort order " + std::to_string(order.locale) +
                                                    " version " + std::to_string(order.version) +
                                                    " is not supported for index keys.");
}

std::vector<std::uint8_t> EncodeKey(TextOrder order, std::span<const KeyPart> parts) {
  std::vector<std::uint8_t> key;
  for (const KeyPart& part : parts) AppendPart(key, order, part);
  return key;
}

void AppendRowPointer(std::vector<std::uint8_t>& out, RowPointer row) {
  if (row.page > 0xFFFFFF)
    ThrowFailure(platform::err::kOverflow,
                 "Page " + std::to_string(row.page) + " does not fit an index entry.");
  if (row.row > 0xFF)
    ThrowFailure(platform::err::kOverflow,
                 "Row " + std::to_string(row.row) + " does not fit an index entry.");
  AppendBigEndian(out, row.page, 3);
  out.push_back(static_cast<std::uint8_t>(row.row));
}

std::vector<std::uint8_t> EncodeLeafEntry(TextOrder order, std::span<const KeyPart> parts,
                                          RowPointer row) {
  std::vector<std::uint8_t> entry = EncodeKey(order, parts);
  AppendRowPointer(entry, row);
  return entry;
}

std::vector<std::uint8_t> EncodeNodeEntry(TextOrder order, std::span<const KeyPart> parts,
                                          RowPointer row, std::uint32_t child_page) {
  std::vector<std::uint8_t> entry = EncodeLeafEntry(order, parts, row);
  AppendBigEndian(entry, child_page, 4);
  return entry;
}

}  // namespace mdb::index_key
