#pragma once
// Reading CSV text as RFC 4180 describes it: records separated by line
// breaks (CR LF or LF), fields by commas, a field in double quotes may hold
// commas, line breaks and doubled quotes. A UTF-8 byte order mark at the
// start is skipped. Whether a field was quoted is kept, so that an empty
// quoted field ("", an empty text) differs from an empty one (Null).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mdbtool {

struct CsvField {
  std::string text;
  bool quoted = false;
};

struct CsvRecord {
  std::size_t line = 0;  // the line the record starts on, from 1
  std::vector<CsvField> fields;
};

// Every record of the text; a line break after the last record is no
// record. Refused with 5, naming `name` and the line: a quote left open,
// text after a closing quote, a quote inside an unquoted field.
std::vector<CsvRecord> ReadCsv(std::string_view text, const std::string& name);

}  // namespace mdbtool
