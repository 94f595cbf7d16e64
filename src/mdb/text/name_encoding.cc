/*
 * Turns a name into its stored bytes and throws instead of returning when the name would not be
 * stored exactly as given.
 */
#include "mdb/text/name_encoding.h"

#include <string>

#include "mdb/base/errors.h"
#include "mdb/text/text_encoder.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace mdb {

std::vector<std::byte> EncodeName(const Format& format, std::string_view utf8) {
  if (platform::FindInvalidUtf8(utf8) != std::string_view::npos) {
    RefuseName(utf8, "it is not UTF-8");
  }
  // A name is stored as an uncompressed text value.
  std::vector<std::byte> stored = EncodeTextValue(format, utf8, /*compress=*/false);
  const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
  // For Jet 3 the stored bytes are decoded back and compared with the name, so any character that
  // comes out other than it went in refuses the name.
  if (!format.jet4() && platform::Windows1252ToUtf8(bytes) != utf8) {
    RefuseName(utf8, "Windows-1252 has no byte for one of its characters");
  }
  return stored;
}

void RefuseName(std::string_view utf8, std::string_view why) {
  throw platform::Failure(
      platform::err::kInvalidArgument, std::string(kErrorSource),
      "The name '" + std::string(utf8) + "' cannot be stored: " + std::string(why) + ".");
}

}  // namespace mdb
