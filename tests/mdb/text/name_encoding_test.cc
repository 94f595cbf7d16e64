/*
 * Checks the bytes EncodeName stores for a name in each format. Jet 4 names become UTF-16LE, with
 * a surrogate pair for a character past U+FFFF. Jet 3 names become single Windows-1252 bytes, and
 * an empty Jet 3 vector in a case means EncodeName must throw. A second suite feeds malformed
 * UTF-8 to both formats and requires an invalid-argument failure whose description says the text
 * is not UTF-8.
 */
#include "mdb/text/name_encoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "mdb/base/format.h"
#include "platform/error.h"

namespace mdb {
namespace {

// Builds a byte vector from int literals, so a case can mix character literals with hex values.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

struct StoredNameCase {
  const char* what;
  std::string utf8;
  std::vector<std::byte> jet4;
  std::vector<std::byte> jet3;  // empty: Jet 3 refuses the name
};

// Lets gtest show a failing case by its label instead of dumping the struct.
void PrintTo(const StoredNameCase& c, std::ostream* os) {
  *os << c.what;
}

class StoredName : public ::testing::TestWithParam<StoredNameCase> {};

TEST_P(StoredName, IsUtf16InJet4AndWindows1252InJet3) {
  const StoredNameCase& c = GetParam();
  EXPECT_EQ(EncodeName(kJet4Format, c.utf8), c.jet4);
  // An empty expectation is the marker that Jet 3 has no byte for the name, so no case can expect
  // an empty Jet 3 encoding.
  if (c.jet3.empty()) {
    EXPECT_THROW(EncodeName(kJet3Format, c.utf8), platform::Failure);
  } else {
    EXPECT_EQ(EncodeName(kJet3Format, c.utf8), c.jet3);
  }
}

// The last argument names each instantiation after the case label, so labels must stay unique and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Names, StoredName,
    ::testing::Values(StoredNameCase{"Ascii", "Ab", Bytes({'A', 0, 'b', 0}), Bytes({'A', 'b'})},
                      StoredNameCase{"Latin1", "\u00C4", Bytes({0xC4, 0}), Bytes({0xC4})},
                      StoredNameCase{"Euro", "\u20AC", Bytes({0xAC, 0x20}), Bytes({0x80})},
                      StoredNameCase{"Cyrillic", "\u0416", Bytes({0x16, 0x04}), {}},
                      StoredNameCase{
                          "Supplementary", "\U0001F600", Bytes({0x3D, 0xD8, 0x00, 0xDE}), {}}),
    [](const auto& info) { return std::string(info.param.what); });

class BadUtf8Name : public ::testing::TestWithParam<std::string> {};

// A name is never stored altered: text that is not UTF-8 is refused with 5
// in both formats instead of being replaced.
TEST_P(BadUtf8Name, IsRefused) {
  // The catch sits inside the loop, so a refusal in Jet 3 still lets the same input be tried in
  // Jet 4.
  for (const Format* format : {&kJet3Format, &kJet4Format}) {
    try {
      EncodeName(*format, GetParam());
      ADD_FAILURE() << "stored a name that is not UTF-8";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), platform::err::kInvalidArgument);
      EXPECT_NE(failure.description().find("not UTF-8"), std::string::npos)
          << failure.description();
    }
  }
}

// Each sequence breaks UTF-8 in its own way: a truncated sequence, an overlong form, an encoded
// surrogate, a value beyond U+10FFFF and a stray continuation byte between ASCII letters.
INSTANTIATE_TEST_SUITE_P(Sequences, BadUtf8Name,
                         ::testing::Values(std::string("a\xC3"), std::string("\xC0\xAF"),
                                           std::string("\xED\xA0\x80"),
                                           std::string("\xF4\x90\x80\x80"), std::string("x\x80y")));

}  // namespace
}  // namespace mdb
