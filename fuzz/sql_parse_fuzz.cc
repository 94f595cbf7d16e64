// libFuzzer target: any text given to the SQL readers (SELECT, the changes of
// rows, the changes of design, and the shape walk that finds a kept plan)
// must end in a statement or a platform::Failure (a syntax error with its
// number), never a crash or a hang, however deep its parentheses. A shape
// walked again from one of its literals must come out as a whole walk does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "jet/sql_change_parser.h"
#include "jet/sql_ddl_parser.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"
#include "platform/error.h"

namespace {

void CheckShape(std::string_view text) {
  std::string shape;
  std::vector<jet::sql::LiteralSpan> literals;
  if (!jet::sql::ShapeWithoutLiterals(text, shape, literals)) return;
  std::string value;
  for (const auto& literal : literals) jet::sql::AssignLiteralText(text, literal, value);
  for (std::size_t from = 0; from < literals.size(); ++from) {
    std::string again = shape;
    std::vector<jet::sql::LiteralSpan> spans = literals;
    if (!jet::sql::ShapeWithoutLiteralsFrom(text, from, again, spans) || again != shape ||
        spans.size() != literals.size()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    if (jet::sql::IsSelectStatement(text)) jet::sql::ParseSelect(text);
  } catch (const platform::Failure&) {
    // Refusing malformed SQL is the expected outcome.
  }
  try {
    if (jet::sql::IsChangeStatement(text)) jet::sql::ParseChange(text);
  } catch (const platform::Failure&) {
  }
  try {
    if (jet::sql::IsDdlStatement(text)) jet::sql::ParseDdl(text);
  } catch (const platform::Failure&) {
  }
  CheckShape(text);
  return 0;
}
