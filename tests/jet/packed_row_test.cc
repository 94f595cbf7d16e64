// A packed row gives back every value as it went in: the same alternative
// and the same bytes, for every kind of value, for lengths on both sides of
// the short-length limit, and for any column read alone.

#include "jet/packed_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::byte> Bytes(std::size_t length, std::uint8_t first) {
  std::vector<std::byte> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::byte>(first + i);
  return bytes;
}

// One value of every alternative, with texts and byte strings of lengths
// around the one-byte length limit, and values that look like others (a
// zero, an empty text, a Null) side by side.
mdb::Row EveryKind() {
  mdb::Decimal decimal;
  decimal.negative = true;
  decimal.magnitude = {0, 1, 0xFFFFFFFF, 42};
  decimal.precision = 28;
  decimal.scale = 6;
  mdb::Guid guid;
  for (std::size_t i = 0; i < guid.bytes.size(); ++i) guid.bytes[i] = static_cast<std::uint8_t>(i);
  return {
      mdb::Null{},
      true,
      false,
      std::uint8_t{255},
      std::int16_t{-32768},
      std::int32_t{-7},
      mdb::Currency{-123456789012345},
      -0.0f,
      1e308,
      mdb::Date{-657434.5},
      mdb::Text{""},
      mdb::Text{"Grenzwert \xC3\xA4"},
      mdb::Text{std::string(254, 'a')},
      mdb::Text{std::string(255, 'b')},
      mdb::Memo{std::string(70000, 'c')},
      mdb::Memo{""},
      mdb::Binary{Bytes(3, 1)},
      mdb::Binary{},
      mdb::Ole{Bytes(300, 9)},
      guid,
      decimal,
      mdb::Null{},
  };
}

TEST(PackedRow, GivesBackEveryValueWholeAndOneByOne) {
  const mdb::Row row = EveryKind();
  const jet::PackedRow packed(row);
  ASSERT_EQ(packed.size(), row.size());
  EXPECT_EQ(packed.Unpack(), row);
  for (std::size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(packed.Get(i), row[i]) << "column " << i;
    EXPECT_EQ(packed.Get(i).index(), row[i].index()) << "column " << i;
  }
}

TEST(PackedRow, UnpacksIntoARowOfAnotherLength) {
  const mdb::Row row = {std::int32_t{1}, mdb::Text{"x"}};
  mdb::Row into = EveryKind();
  jet::PackedRow(row).UnpackInto(into);
  EXPECT_EQ(into, row);
  jet::PackedRow().UnpackInto(into);
  EXPECT_TRUE(into.empty());
}

}  // namespace
