#include "mdb/text/name_encoding.h"

#include <string>

#include "mdb/base/errors.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace mdb {
namespace {

std::vector<std::byte> Utf16LeName(std::string_view utf8) {
  std::vector<std::byte> out;
  for (char16_t unit : platform::Utf8ToUtf16(utf8)) {
    out.push_back(static_cast<std::byte>(unit & 0xFF));
    out.push_back(static_cast<std::byte>(unit >> 8));
  }
  return out;
}

std::vector<std::byte> Windows1252Name(std::string_view utf8) {
  const std::string bytes = platform::Utf8ToWindows1252(utf8);
  if (platform::Windows1252ToUtf8(bytes) != utf8) {
    RefuseName(utf8, "Windows-1252 has no byte for one of its characters");
  }
  std::vector<std::byte> out;
  for (char c : bytes) out.push_back(static_cast<std::byte>(c));
  return out;
}

}  // namespace

std::vector<std::byte> EncodeName(const Format& format, std::string_view utf8) {
  if (platform::FindInvalidUtf8(utf8) != std::string_view::npos) {
    RefuseName(utf8, "it is not UTF-8");
  }
  return format.jet4() ? Utf16LeName(utf8) : Windows1252Name(utf8);
}

void RefuseName(std::string_view utf8, std::string_view why) {
  throw platform::Failure(
      platform::err::kInvalidArgument, std::string(kErrorSource),
      "The name '" + std::string(utf8) + "' cannot be stored: " + std::string(why) + ".");
}

}  // namespace mdb
