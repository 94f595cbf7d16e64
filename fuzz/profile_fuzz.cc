// libFuzzer target: any bytes read as a profile (INI) file: every lookup and
// edit ends normally, and an edit keeps the file readable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::SplitProfileLines(bytes);
  platform::LookUpProfileValue(bytes, "Project", "ValidMachines");
  std::string edited = platform::EditProfileValue(bytes, "Info", "S_Prog", "2.0.0");
  platform::LookUpProfileValue(edited, "Info", "S_Prog");
  platform::ParseProfileInteger(bytes.substr(0, 32));
  return 0;
}
