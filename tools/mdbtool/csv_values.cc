/*
 * Converts CSV fields into engine values by shaping their text into what ValueFromJson takes.
 * Numeric fields become JSON numbers, Date/Time fields take the dump's T form, and other types are
 * passed on as strings. InferColumn picks a type by running ValueFromCsv over every field of a
 * column and treating a Failure as "does not read". ColumnFromTypeName parses a --types entry.
 */
#include "csv_values.h"

#include <nlohmann/json.hpp>

#include "platform/error.h"
#include "platform/error_numbers.h"
#include "value_parse.h"

namespace mdbtool {
namespace {

using mdb::ColumnType;

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw platform::Failure(platform::err::kInvalidArgument, "mdbtool", where + ": " + what);
}

// The field as a JSON number when it is one, else as a JSON string.
nlohmann::json NumberOrText(const std::string& text) {
  // The parse does not throw, so text that is no JSON number, such as "12abc", stays a string, and
  // ValueFromJson then decides whether the column type takes it.
  nlohmann::json number = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (number.is_number()) return number;
  return text;
}

bool BooleanOf(const std::string& text, const std::string& where) {
  // Only these exact spellings count; "tRue" is refused.
  for (const char* yes : {"1", "-1", "true", "True", "TRUE", "yes", "Yes", "YES"}) {
    if (text == yes) return true;
  }
  for (const char* no : {"0", "false", "False", "FALSE", "no", "No", "NO"}) {
    if (text == no) return false;
  }
  Refuse(where, "'" + text + "' is no Boolean (1 or 0, true or false, yes or no)");
}

// Export writes "1974-09-21 13:05:00"; dump's form has a T in its place, and
// a date alone means midnight.
std::string IsoDate(std::string text) {
  // Example: "1974-09-21" gives "1974-09-21T00:00:00", and "1974-09-21 13:05:00" gives
  // "1974-09-21T13:05:00".
  if (text.size() == 10) return text + "T00:00:00";
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  return text;
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so "é", two bytes, counts as one
  // character.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool ReadsAs(const std::vector<const CsvField*>& fields, ColumnType type) {
  try {
    // Empty fields read as Null, so they pass for every type and do not block a numeric choice.
    for (const CsvField* field : fields) ValueFromCsv(*field, type, "");
  } catch (const platform::Failure&) {
    return false;
  }
  return true;
}

}  // namespace

mdb::Value ValueFromCsv(const CsvField& field, ColumnType type, const std::string& where) {
  const bool text_type = type == ColumnType::kText || type == ColumnType::kMemo;
  // An empty unquoted field is Null for every type; an empty quoted field is Null too, except for
  // Text and Memo, where it is an empty text.
  if (field.text.empty() && !(field.quoted && text_type)) return mdb::Null{};
  switch (type) {
    case ColumnType::kBoolean:
      return BooleanOf(field.text, where);
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong:
    case ColumnType::kSingle:
    case ColumnType::kDouble:
      return ValueFromJson(NumberOrText(field.text), type, where);
    case ColumnType::kDateTime:
      return ValueFromJson(IsoDate(field.text), type, where);
    default:
      return ValueFromJson(field.text, type, where);
  }
}

mdb::ColumnDesign InferColumn(const std::string& name, const std::vector<const CsvField*>& fields) {
  mdb::ColumnDesign design;
  design.name = name;
  // `any` keeps a column of only empty fields from becoming Long, although each of its fields
  // would read as Long.
  bool any = false;
  std::size_t longest = 0;
  for (const CsvField* field : fields) {
    any = any || !field->text.empty();
    longest = std::max(longest, CharacterCount(field->text));
  }
  design.allow_zero_length = true;
  // The first type every field reads as wins: "3" and "3.5" together give Double, and "3" alone
  // gives Long.
  for (ColumnType type : {ColumnType::kLong, ColumnType::kDouble, ColumnType::kDateTime}) {
    if (any && ReadsAs(fields, type)) {
      design.type = type;
      return design;
    }
  }
  // Example: a longest field of 256 characters gives Memo with size 0, and one of 255 gives
  // Text(255).
  design.type = longest > 255 ? ColumnType::kMemo : ColumnType::kText;
  design.size = design.type == ColumnType::kText ? 255 : 0;
  return design;
}

mdb::ColumnDesign ColumnFromTypeName(const std::string& name, const std::string& type) {
  const std::string where = "--types " + name + "=" + type;
  std::string base = type;
  std::optional<unsigned long> size;
  // Example: "Text(50)" splits into base "Text" and digits "50".
  if (const std::size_t open = type.find('('); open != std::string::npos) {
    if (type.back() != ')') Refuse(where, "a size is written as (N)");
    base = type.substr(0, open);
    const std::string digits = type.substr(open + 1, type.size() - open - 2);
    // More than three digits are refused before stoul, which keeps the number small; "0" still
    // reaches the range check.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 3) {
      Refuse(where, "'" + digits + "' is no size");
    }
    size = std::stoul(digits);
  }
  const std::optional<ColumnType> parsed = mdb::ColumnTypeFromName(base);
  if (!parsed) Refuse(where, "unknown type '" + base + "'");
  mdb::ColumnDesign design;
  design.name = name;
  design.type = *parsed;
  design.allow_zero_length = true;
  const bool sized = design.type == ColumnType::kText || design.type == ColumnType::kBinary;
  // A size of 1 to 255 is allowed only for Text and Binary; without a size, they get 255.
  if (size && (!sized || *size < 1 || *size > 255)) {
    Refuse(where, sized ? "a size from 1 to 255" : "a size is for Text and Binary only");
  }
  if (sized) design.size = static_cast<std::uint16_t>(size.value_or(255));
  return design;
}

}  // namespace mdbtool
