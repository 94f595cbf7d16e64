/*
 * Packs a row of values into one byte vector and decodes them on demand. The constructor sizes the
 * vector with PackedSize over all values, then a Writer fills it through PackValue: each value is
 * a kind byte (its variant index) followed by its payload, with texts and byte strings led by a
 * length. A Reader walks the bytes in the same order. Get reaches a column by skipping every
 * earlier value using per-kind size tables built from the variant's alternatives, so reading
 * column n first passes over n values.
 */
#include "jet/packed_row.h"

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace jet {
namespace {

// Lengths below this take one byte; longer ones the marker and four bytes.
constexpr std::uint8_t kLongLength = 0xFF;

// A length of 254 takes one byte; 255 and above take five: the marker, then a 32-bit length.
std::size_t LengthSize(std::size_t length) {
  return length < kLongLength ? 1 : 1 + sizeof(std::uint32_t);
}

// Writes into storage sized beforehand (see PackedSize).
class Writer {
 public:
  // The Writer does no bounds checks, so the storage must be sized by PackedSize for exactly the
  // values written.
  explicit Writer(std::byte* out) : out_(out) {}

  template <typename T>
  void Fixed(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // memcpy allows unaligned writes and copies the host's object representation, byte order
    // included.
    std::memcpy(out_, &value, sizeof(T));
    out_ += sizeof(T);
  }
  void Length(std::size_t length) {
    if (length < kLongLength) {
      Fixed(static_cast<std::uint8_t>(length));
    } else {
      Fixed(kLongLength);
      Fixed(static_cast<std::uint32_t>(length));
    }
  }
  void Bytes(const void* data, std::size_t length) {
    Length(length);
    // The copy is skipped for empty data, whose pointer may be null.
    if (length > 0) std::memcpy(out_, data, length);
    out_ += length;
  }

 private:
  std::byte* out_;
};

// The Reader does no bounds checks either; it depends on the bytes having been laid out by Writer.
class Reader {
 public:
  explicit Reader(const std::vector<std::byte>& in) : in_(in) {}

  template <typename T>
  T Fixed() {
    T value;
    std::memcpy(&value, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::size_t Length() {
    const auto length = Fixed<std::uint8_t>();
    // Mirrors Writer::Length: a byte below the marker is the length itself, and the marker means a
    // 32-bit length follows.
    return length < kLongLength ? length : Fixed<std::uint32_t>();
  }
  std::string Text() {
    const std::size_t length = Length();
    std::string text(reinterpret_cast<const char*>(in_.data() + at_), length);
    at_ += length;
    return text;
  }
  std::vector<std::byte> Bytes() {
    const std::size_t length = Length();
    const auto first = in_.begin() + static_cast<std::ptrdiff_t>(at_);
    at_ += length;
    return {first, first + static_cast<std::ptrdiff_t>(length)};
  }
  void Skip(std::size_t length) { at_ += length; }

 private:
  const std::vector<std::byte>& in_;
  std::size_t at_ = 0;
};

// The bytes PackValue writes for the value.
std::size_t PackedSize(const mdb::Value& value) {
  // One kind byte plus the payload. For example, a 3-byte text costs 1 + 1 + 3 = 5 bytes, and a
  // Null costs 1.
  return 1 +
         std::visit(
             [](const auto& v) -> std::size_t {
               using T = std::decay_t<decltype(v)>;
               if constexpr (std::is_same_v<T, mdb::Null>) {
                 return 0;
               } else if constexpr (std::is_same_v<T, mdb::Text> || std::is_same_v<T, mdb::Memo>) {
                 return LengthSize(v.utf8.size()) + v.utf8.size();
               } else if constexpr (std::is_same_v<T, mdb::Binary> || std::is_same_v<T, mdb::Ole>) {
                 return LengthSize(v.bytes.size()) + v.bytes.size();
               } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
                 // The Decimal members are summed rather than taking sizeof(Decimal), so padding
                 // is not counted; this matches the four separate writes in PackValue.
                 return sizeof(v.negative) + sizeof(v.magnitude) + sizeof(v.precision) +
                        sizeof(v.scale);
               } else {
                 return sizeof(T);
               }
             },
             value);
}

// The packed form's kind byte is the value's alternative.
void PackValue(Writer& out, const mdb::Value& value) {
  // The cast to one byte holds only while the variant has at most 256 alternatives.
  out.Fixed(static_cast<std::uint8_t>(value.index()));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, mdb::Null>) {
        } else if constexpr (std::is_same_v<T, mdb::Text> || std::is_same_v<T, mdb::Memo>) {
          out.Bytes(v.utf8.data(), v.utf8.size());
        } else if constexpr (std::is_same_v<T, mdb::Binary> || std::is_same_v<T, mdb::Ole>) {
          out.Bytes(v.bytes.data(), v.bytes.size());
        } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
          out.Fixed(v.negative);
          out.Fixed(v.magnitude);
          out.Fixed(v.precision);
          out.Fixed(v.scale);
        } else {
          // Every other alternative is written as its raw object bytes, which Fixed requires to be
          // trivially copyable.
          out.Fixed(v);
        }
      },
      value);
}

template <std::size_t I = 0>
mdb::Value UnpackValue(Reader& in, std::size_t kind) {
  if constexpr (I < std::variant_size_v<mdb::Value>) {
    if (kind != I) return UnpackValue<I + 1>(in, kind);
    using T = std::variant_alternative_t<I, mdb::Value>;
    if constexpr (std::is_same_v<T, mdb::Null>) {
      return T{};
    } else if constexpr (std::is_same_v<T, mdb::Text> || std::is_same_v<T, mdb::Memo>) {
      return T{in.Text()};
    } else if constexpr (std::is_same_v<T, mdb::Binary> || std::is_same_v<T, mdb::Ole>) {
      return T{in.Bytes()};
    } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
      T v;
      // These reads must stay in the same order as PackValue's writes.
      v.negative = in.Fixed<bool>();
      v.magnitude = in.Fixed<decltype(v.magnitude)>();
      v.precision = in.Fixed<std::uint8_t>();
      v.scale = in.Fixed<std::uint8_t>();
      return v;
    } else {
      return in.Fixed<T>();
    }
  } else {
    return mdb::Null{};  // no such kind is ever packed
  }
}

// True for the alternatives whose packed form carries a length prefix.
template <typename T>
constexpr bool kHasLength = std::is_same_v<T, mdb::Text> || std::is_same_v<T, mdb::Memo> ||
                            std::is_same_v<T, mdb::Binary> || std::is_same_v<T, mdb::Ole>;

// The bytes after the kind byte of a value of a kind without a length.
template <typename T>
constexpr std::uint8_t FixedSize() {
  // Length-prefixed kinds get 0 here because Skip reads their size from the data.
  if constexpr (std::is_same_v<T, mdb::Null> || kHasLength<T>) {
    return 0;
  } else if constexpr (std::is_same_v<T, mdb::Decimal>) {
    return sizeof(T::negative) + sizeof(T::magnitude) + sizeof(T::precision) + sizeof(T::scale);
  } else {
    return sizeof(T);
  }
}

// Both tables are indexed by kind byte, with one entry per variant alternative in variant order.
template <std::size_t... I>
constexpr std::array<std::uint8_t, sizeof...(I)> FixedSizes(std::index_sequence<I...>) {
  return {FixedSize<std::variant_alternative_t<I, mdb::Value>>()...};
}

template <std::size_t... I>
constexpr std::array<bool, sizeof...(I)> LengthKinds(std::index_sequence<I...>) {
  return {kHasLength<std::variant_alternative_t<I, mdb::Value>>...};
}

constexpr auto kKinds = std::make_index_sequence<std::variant_size_v<mdb::Value>>();
constexpr auto kFixedSizes = FixedSizes(kKinds);
constexpr auto kLengthKinds = LengthKinds(kKinds);

// Passes over one packed value.
void Skip(Reader& in) {
  const auto kind = in.Fixed<std::uint8_t>();
  // An unknown kind consumes only its kind byte.
  if (kind >= kFixedSizes.size()) return;  // no such kind is ever packed
  // For example, a 300-byte text has a five-byte length, so Length reads 5 bytes and then 300
  // payload bytes are skipped.
  in.Skip(kLengthKinds[kind] ? in.Length() : kFixedSizes[kind]);
}

}  // namespace

// Two passes over the row, one to size and one to write, so bytes_ is allocated once.
PackedRow::PackedRow(const mdb::Row& row) : count_(static_cast<std::uint32_t>(row.size())) {
  std::size_t size = 0;
  for (const mdb::Value& value : row) size += PackedSize(value);
  bytes_.resize(size);
  Writer out(bytes_.data());
  for (const mdb::Value& value : row) PackValue(out, value);
}

mdb::Value PackedRow::Get(std::size_t column) const {
  Reader in(bytes_);
  // Each call walks from the first value; nothing is remembered between calls.
  for (std::size_t i = 0; i < column; ++i) Skip(in);
  return UnpackValue(in, in.Fixed<std::uint8_t>());
}

void PackedRow::UnpackInto(mdb::Row& row) const {
  // Resizing first lets the row's existing values reuse their storage when assigned.
  row.resize(count_);
  Reader in(bytes_);
  for (mdb::Value& value : row) value = UnpackValue(in, in.Fixed<std::uint8_t>());
}

mdb::Row PackedRow::Unpack() const {
  mdb::Row row;
  UnpackInto(row);
  return row;
}

}  // namespace jet
