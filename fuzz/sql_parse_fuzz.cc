// libFuzzer target: any text given to the SQL reader must end in a statement
// or a platform::Failure (a syntax error with its number), never a crash or
// a hang, however deep its parentheses.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jet/sql_parser.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    if (jet::sql::IsSelectStatement(text)) jet::sql::ParseSelect(text);
  } catch (const platform::Failure&) {
    // Refusing malformed SQL is the expected outcome.
  }
  return 0;
}
