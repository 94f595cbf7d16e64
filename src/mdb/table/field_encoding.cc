/*
 * Turns a Value already of the column's type into the bytes or flag its row stores. EncodeField
 * settles Yes/No first, since it is kept as a flag and is never Null, and then Null, which is
 * refused when RefusesNull holds. Every other value is dispatched by type through
 * EncodeFixedOrVariable. Text and binary go through EncodeText and EncodeBinary, which check the
 * length against the column and pad fixed columns. Every refusal is thrown through ThrowFailure
 * with Jet's error code, so no partial field is returned.
 */
#include "mdb/table/field_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/table/record.h"
#include "mdb/text/text_encoder.h"

namespace mdb {
namespace {

// Memo text longer than this is never compressed.
constexpr std::size_t kMaxCompressedMemo = 1024;
// A long value's length field keeps two bits for the storage kind.
constexpr std::size_t kMaxLongValue = 0x3FFFFFFF;

// Writes the bytes lowest first. Signed values are converted to unsigned first, so the shifts see
// the two's-complement pattern: an int16 of -2 gives FE FF.
template <typename T>
void PutLittleEndian(std::vector<std::byte>& out, T v) {
  using U = std::make_unsigned_t<T>;
  auto u = static_cast<U>(v);
  out.reserve(out.size() + sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::byte>(u >> (8 * i)));
}

void PutDouble(std::vector<std::byte>& out, double v) {
  PutLittleEndian(out, std::bit_cast<std::uint64_t>(v));
}

// Throws kFieldTooSmall, naming the value's length and the column's limit, and never returns.
[[noreturn]] void TooLong(const ColumnDefinition& column, std::size_t length, std::size_t limit) {
  ThrowFailure(platform::err::kFieldTooSmall, "The value of " + std::to_string(length) +
                                                  " characters or bytes is too long for field '" +
                                                  column.name + "' (" + std::to_string(limit) +
                                                  ").");
}

// The text's length as stored (see StoredTextLength); plain ASCII text, the
// common case, has one stored character per byte in either format.
std::size_t TextLength(const Format& format, const std::string& text) {
  // If every byte is below 0x80 the byte count is the stored length, so StoredTextLength is not
  // needed.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? text.size() : StoredTextLength(format, text);
}

// The column's size in characters (Jet 4 keeps two bytes per character).
std::size_t TextCapacity(const ColumnDefinition& column, const Format& format) {
  // Example: a Jet 4 text column of length 100 holds 50 characters, while a Jet 3 one holds 100.
  return format.jet4() ? column.length / 2u : column.length;
}

std::vector<std::byte> EncodeText(const ColumnDefinition& column, const Format& format,
                                  const std::string& text) {
  // Applies to Text and Memo alike, before any length check, so an empty value is refused even
  // though it fits.
  if (text.empty() && !column.allow_zero_length) {
    ThrowFailure(platform::err::kZeroLengthText,
                 "Field '" + column.name + "' cannot be a zero-length string.");
  }
  if (column.type == ColumnType::kMemo) {
    std::size_t length = TextLength(format, text);
    // A Memo has no column size; its only bound is kMaxLongValue / 2 stored characters.
    if (length > kMaxLongValue / 2) TooLong(column, length, kMaxLongValue / 2);
    // Compression is asked for only when the column allows it and the text is at most 1024 stored
    // characters; longer Memo text is stored uncompressed.
    return EncodeTextValue(format, text,
                           column.compressed_unicode() && length <= kMaxCompressedMemo);
  }
  std::size_t length = TextLength(format, text);
  if (length > TextCapacity(column, format)) TooLong(column, length, TextCapacity(column, format));
  // Variable-length text is stored at its own encoded size, compressed when the column allows it.
  if (!column.fixed()) return EncodeTextValue(format, text, column.compressed_unicode());
  // A fixed-size text column is padded with blanks to its full size.
  std::vector<std::byte> bytes = EncodeTextValue(format, text, false);
  // Each Jet 4 blank is the pair ' ', 0. The resize then trims an overshoot and cuts to
  // column.length. Example: 4 encoded bytes in a 10-byte Jet 4 column get three blank pairs.
  while (bytes.size() < column.length) {
    bytes.push_back(std::byte{' '});
    if (format.jet4()) bytes.push_back(std::byte{0});
  }
  bytes.resize(column.length);
  return bytes;
}

std::vector<std::byte> EncodeBinary(const ColumnDefinition& column,
                                    const std::vector<std::byte>& data) {
  // Memo/OLE bytes are only checked against kMaxLongValue and returned unchanged; they are stored
  // on pages later.
  if (IsLongValue(column.type)) {
    if (data.size() > kMaxLongValue) TooLong(column, data.size(), kMaxLongValue);
    return data;
  }
  if (data.size() > column.length) TooLong(column, data.size(), column.length);
  std::vector<std::byte> bytes = data;
  // Fixed binary is zero-padded to the column length by the resize; variable binary keeps its own
  // size.
  if (column.fixed()) bytes.resize(column.length);
  return bytes;
}

// A sign byte, 0x80 for negative, then each magnitude word little-endian. Example: negative with
// one word of 5 gives 80 05 00 00 00.
std::vector<std::byte> EncodeDecimal(const Decimal& d) {
  std::vector<std::byte> out;
  out.reserve(1 + d.magnitude.size() * sizeof(std::uint32_t));
  out.push_back(std::byte{static_cast<std::uint8_t>(d.negative ? 0x80 : 0x00)});
  for (std::uint32_t word : d.magnitude) PutLittleEndian(out, word);
  return out;
}

std::vector<std::byte> EncodeFixedOrVariable(const ColumnDefinition& column, const Format& format,
                                             const Value& value) {
  std::vector<std::byte> out;
  switch (column.type) {
    case ColumnType::kByte:
      PutLittleEndian(out, std::get<std::uint8_t>(value));
      break;
    case ColumnType::kInteger:
      PutLittleEndian(out, std::get<std::int16_t>(value));
      break;
    case ColumnType::kLong:
      PutLittleEndian(out, std::get<std::int32_t>(value));
      break;
    case ColumnType::kCurrency:
      PutLittleEndian(out, std::get<Currency>(value).scaled);
      break;
    case ColumnType::kSingle:
      PutLittleEndian(out, std::bit_cast<std::uint32_t>(std::get<float>(value)));
      break;
    case ColumnType::kDouble:
      PutDouble(out, std::get<double>(value));
      break;
    case ColumnType::kDateTime:
      PutDouble(out, std::get<Date>(value).ole);
      break;
    case ColumnType::kGuid:
      out.reserve(std::get<Guid>(value).bytes.size());
      for (std::uint8_t b : std::get<Guid>(value).bytes) out.push_back(std::byte{b});
      break;
    case ColumnType::kDecimal:
      out = EncodeDecimal(std::get<Decimal>(value));
      break;
    case ColumnType::kText:
      out = EncodeText(column, format, std::get<Text>(value).utf8);
      break;
    case ColumnType::kMemo:
      out = EncodeText(column, format, std::get<Memo>(value).utf8);
      break;
    case ColumnType::kBinary:
    case ColumnType::kFixedBinary:
      out = EncodeBinary(column, std::get<Binary>(value).bytes);
      break;
    case ColumnType::kOle:
      out = EncodeBinary(column, std::get<Ole>(value).bytes);
      break;
    // Yes/No yields no bytes here; EncodeField has already set it as a flag.
    case ColumnType::kBoolean:
      break;
  }
  return out;
}

}  // namespace

// Yes/No is exempt because its value is a flag that always exists; any other column refuses Null
// when Required is set or when it cannot be null.
bool RefusesNull(const ColumnDefinition& column) {
  if (column.type == ColumnType::kBoolean) return false;
  return column.required || !column.nullable();
}

EncodedField EncodeField(const ColumnDefinition& column, const Format& format, const Value& value) {
  EncodedField field;
  if (column.type == ColumnType::kBoolean) {
    field.present = true;
    field.flag = std::get<bool>(value);
    return field;
  }
  if (IsNull(value)) {
    if (RefusesNull(column)) {
      ThrowFailure(platform::err::kNullInRequiredField,
                   "Field '" + column.name +
                       "' cannot contain a Null value because its "
                       "Required property is set to True.");
    }
    return field;
  }
  field.present = true;
  field.long_value = IsLongValue(column.type);
  field.bytes = EncodeFixedOrVariable(column, format, value);
  // A fixed column's bytes are cut or zero-padded to FixedFieldSize, so the value fills exactly
  // its slot in the row's fixed area.
  if (column.fixed() && field.bytes.size() != FixedFieldSize(column))
    field.bytes.resize(FixedFieldSize(column));
  return field;
}

}  // namespace mdb
