// Jet 4 text as stored: compressed (FF FE, one byte a character) only when
// the column asks for it, every character lies in U+0001..U+00FF and the
// text has three characters or more; else UTF-16LE. Plain ASCII text and
// text with other characters follow the same rule.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/text/text_encoder.h"

namespace {

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int v : values) bytes.push_back(static_cast<std::byte>(v));
  return bytes;
}

struct EncodingCase {
  const char* label;
  std::string utf8;
  bool compress;
  std::vector<std::byte> stored;
  std::size_t length;
};

TEST(TextEncoderJet4, CompressesExactlyWhenItPaysAndIsPossible) {
  const std::vector<EncodingCase> cases = {
      {"empty", "", true, {}, 0},
      {"two characters stay wide", "ab", true, Bytes({'a', 0, 'b', 0}), 2},
      {"three characters compress", "abc", true, Bytes({0xFF, 0xFE, 'a', 'b', 'c'}), 3},
      {"not asked to compress", "abc", false, Bytes({'a', 0, 'b', 0, 'c', 0}), 3},
      {"a zero character prevents it", std::string("a\0bc", 4), true,
       Bytes({'a', 0, 0, 0, 'b', 0, 'c', 0}), 4},
      {"control characters compress", "\x01\x7F\t", true, Bytes({0xFF, 0xFE, 0x01, 0x7F, 0x09}), 3},
      {"Latin-1 letters compress",
       "\xC3\xA4"
       "bc",
       true, Bytes({0xFF, 0xFE, 0xE4, 'b', 'c'}), 3},
      {"a character past U+00FF prevents it", "ab\xE2\x82\xAC", true,
       Bytes({'a', 0, 'b', 0, 0xAC, 0x20}), 3},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(mdb::EncodeTextValue(mdb::kJet4Format, c.utf8, c.compress), c.stored);
    EXPECT_EQ(mdb::StoredTextLength(mdb::kJet4Format, c.utf8), c.length);
  }
}

}  // namespace
