/*
 * Turns UTF-8 column text into the UTF-16 units an index key holds, and supplies the byte
 * inversion that descending columns apply.
 */
#include "mdb/keys/index_key_text.h"

#include <string>

#include "mdb/base/errors.h"
#include "platform/error.h"
#include "platform/utf8.h"

namespace mdb::index_key {

namespace {

[[noreturn]] void ThrowBadText() {
  ThrowFailure(platform::err::kInvalidArgument, "Text for an index key is not valid UTF-8.");
}

}  // namespace

std::u16string KeyCharacters(std::string_view utf8) {
  if (platform::FindInvalidUtf8(utf8) != std::string_view::npos) ThrowBadText();
  std::u16string units = platform::Utf8ToUtf16(utf8);
  // Cutting comes before trimming, so blanks that end the first 255 units are dropped too.
  if (units.size() > kMaxKeyTextLength) units.resize(kMaxKeyTextLength);
  while (!units.empty() && units.back() == u' ') units.pop_back();
  return units;
}

void InvertFrom(std::vector<std::uint8_t>& out, std::size_t from) {
  // With `from` equal to out.size(), nothing changes.
  for (std::size_t i = from; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
}

}  // namespace mdb::index_key
