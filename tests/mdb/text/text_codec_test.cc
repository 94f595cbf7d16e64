// The text codec: Jet 4 compressed and plain Unicode, Jet 3 code page.

#include "mdb/text/text_codec.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::byte> B(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

// Each case pairs stored bytes with the UTF-8 the codec must return. A leading FF FE marks
// compressed text, and inside it a zero byte toggles between one and two bytes a character. So 'a'
// 'b', 0, AC 20, 22 21, 0, 'c' gives ab, the euro sign, U+2122 and then c in single bytes again. A
// lone high surrogate decodes to U+FFFD, and Jet 3 byte 0x81 comes back as U+0081.
TEST(TextCodecTest, DecodesEachStoredForm) {
  mdb::TextCodec jet4(mdb::kJet4Format, 1252);
  mdb::TextCodec jet3(mdb::kJet3Format, 1252);
  struct Case {
    const char* what;
    // Held by reference, so the two codecs above must outlive the array.
    const mdb::TextCodec& codec;
    std::vector<std::byte> bytes;
    std::string utf8;
  } cases[] = {
      {"plain UTF-16LE", jet4, B({'a', 0, 0xE4, 0, 0xAC, 0x20}), "a\xC3\xA4\xE2\x82\xAC"},
      {"compressed", jet4, B({0xFF, 0xFE, 'a', 'b', 'c'}), "abc"},
      {"compressed switching to two-byte and back", jet4,
       B({0xFF, 0xFE, 'a', 'b', 0, 0xAC, 0x20, 0x22, 0x21, 0, 'c'}),
       "ab\xE2\x82\xAC\xE2\x84\xA2"
       "c"},
      {"compressed ending in two-byte mode", jet4, B({0xFF, 0xFE, 'x', 0, 0x3A, 0x04}),
       "x\xD0\xBA"},
      {"surrogate pair", jet4, B({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"lone surrogate", jet4, B({0x3D, 0xD8}), "\xEF\xBF\xBD"},
      {"Jet 3 Windows-1252", jet3, B({'A', 0x80, 0xE9, 0x81}), "A\xE2\x82\xAC\xC3\xA9\xC2\x81"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.codec.DecodeValue(c.bytes), c.utf8) << c.what;
  }
}

}  // namespace
