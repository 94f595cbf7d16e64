// The numeric codecs: Currency, Decimal, Date/Time and Replication ID as text.

#include "mdb/base/numeric_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Currency is a scaled integer with four decimal places, so 35000 prints as 3.5000 with every
// place kept. -1 prints as -0.0001, with the sign before a leading zero. INT64_MIN is the one
// value whose negation does not fit in int64_t.
TEST(NumericCodecTest, CurrencyAndDecimalAreExact) {
  EXPECT_EQ(mdb::CurrencyToString({35000}), "3.5000");
  EXPECT_EQ(mdb::CurrencyToString({-1}), "-0.0001");
  EXPECT_EQ(mdb::CurrencyToString({INT64_MIN}), "-922337203685477.5808");
  // The cases read the last three words as one 96-bit magnitude, most significant first: {0, 0, 1,
  // 0} is 2^32 and three all-ones words are 2^96 - 1. The last field places the point: 150 with 2
  // gives 1.50. A negative zero prints as 0.
  struct Case {
    mdb::Decimal value;
    std::string text;
  } cases[] = {
      {{false, {0, 0, 0, 150}, 18, 2}, "1.50"},
      {{true, {0, 0, 0, 5}, 18, 3}, "-0.005"},
      {{true, {0, 0, 0, 0}, 18, 0}, "0"},
      {{false, {0, 0, 1, 0}, 28, 0}, "4294967296"},
      {{false, {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 28, 0}, "79228162514264337593543950335"},
  };
  for (const auto& c : cases) EXPECT_EQ(mdb::DecimalToString(c.value), c.text);
}

// The whole part counts days from 1899-12-30 and the fraction is the time of day. So -1.25 is day
// -1 plus six hours, and 2.5 is noon of 1900-01-01. Milliseconds appear only when there is a
// fraction of a second.
TEST(NumericCodecTest, DatesAndGuids) {
  struct Case {
    double ole;
    std::string iso;
  } cases[] = {
      {0.0, "1899-12-30T00:00:00"},
      {27293.0, "1974-09-21T00:00:00"},
      {2.5, "1900-01-01T12:00:00"},
      {-1.25, "1899-12-29T06:00:00"},  // negative days, time counted forwards
      {36526.0 + 0.5 / 86400.0, "2000-01-01T00:00:00.500"},
      {2958465.99999999, "9999-12-31T23:59:59.999"},
  };
  for (const auto& c : cases) EXPECT_EQ(mdb::DateToIso8601({c.ole}), c.iso) << c.ole;
  // The first three groups are printed from little-endian bytes: 40 FC 29 6B gives 6B29FC40 and 67
  // 10 gives 1067. The last eight bytes print in stored order.
  mdb::Guid g{{0x40, 0xFC, 0x29, 0x6B, 0x47, 0xCA, 0x67, 0x10, 0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06,
               0x62, 0xDA}};
  EXPECT_EQ(mdb::GuidToString(g), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
}

}  // namespace
