#pragma once
// Names of parameterised tests: letters, digits and '_' only, and the same on
// every run (gtest would otherwise name a case by its index and print its
// bytes, heap addresses included).

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// `text` with ASCII letters and digits kept, each control byte and each byte
// beyond ASCII written as xHH and every run of other characters turned into
// one '_', at most 48 characters: "testV1997.mdb" -> "testV1997_mdb",
// "\x80" -> "x80". Empty text gives "empty".
inline std::string TestName(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalnum(byte)) {
      name += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      name += {'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
    if (name.size() >= 48) {
      name.resize(48);
      break;
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// For tables whose cases have no name of their own: the case's position in
// the table, then a readable part of its text ("3_USER_abc"). The position
// keeps names unique where texts differ only in punctuation.
inline std::string NumberedTestName(std::size_t index, std::string_view text) {
  return std::to_string(index) + "_" + TestName(text);
}

}  // namespace testsupport
