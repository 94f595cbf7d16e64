// Every one of the 256 Windows-1252 bytes against its character in the
// published code page, in both directions.

#include <gtest/gtest.h>

#include <string>

#include "platform/windows1252.h"
#include "support/windows1252_code_points.h"

namespace {

TEST(Windows1252CodePoints, EveryByteIsItsPublishedCharacter) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string bytes(1, static_cast<char>(byte));
    const std::string utf8 = testsupport::Utf8Of(testsupport::Windows1252CodePoint(byte));
    EXPECT_EQ(platform::Windows1252ToUtf8(bytes), utf8) << "byte " << b;
    EXPECT_EQ(platform::Utf8ToWindows1252(utf8), bytes) << "byte " << b;
  }
}

TEST(Windows1252CodePoints, HighBlockListsEachByteOnce) {
  for (std::size_t i = 0; i < testsupport::kWindows1252HighBlock.size(); ++i) {
    EXPECT_EQ(testsupport::kWindows1252HighBlock[i].byte, 0x80 + i);
  }
}

}  // namespace
