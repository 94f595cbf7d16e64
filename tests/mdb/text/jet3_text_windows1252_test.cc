// Jet 3 text is stored in Windows-1252: every one of the 256 bytes decodes to
// its character in the published code page, and that character encodes back
// to the same single byte.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/text/text_codec.h"
#include "mdb/text/text_encoder.h"
#include "support/windows1252_code_points.h"

namespace {

constexpr std::uint16_t kWesternCodePage = 1252;

TEST(Jet3TextWindows1252, EveryByteDecodesToItsPublishedCharacter) {
  const mdb::TextCodec codec(mdb::kJet3Format, kWesternCodePage);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::vector<std::byte> stored{static_cast<std::byte>(byte)};
    const std::string utf8 = testsupport::Utf8Of(testsupport::Windows1252CodePoint(byte));
    EXPECT_EQ(mdb::CodePageToUtf8(stored, kWesternCodePage), utf8) << "byte " << b;
    EXPECT_EQ(codec.DecodeValue(stored), utf8) << "byte " << b;
    EXPECT_EQ(codec.DecodeName(stored), utf8) << "byte " << b;
  }
}

TEST(Jet3TextWindows1252, EveryCharacterEncodesToItsSingleByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string utf8 = testsupport::Utf8Of(testsupport::Windows1252CodePoint(byte));
    EXPECT_EQ(mdb::EncodeTextValue(mdb::kJet3Format, utf8, false),
              std::vector<std::byte>{static_cast<std::byte>(byte)})
        << "byte " << b;
    EXPECT_EQ(mdb::StoredTextLength(mdb::kJet3Format, utf8), 1u) << "byte " << b;
  }
}

}  // namespace
