/*
 * Splits CSV text into records of fields in one pass, with `at_` as the position in the text and
 * `line_` as the current line. Records calls Record until the text ends, and Record calls Field,
 * or Quoted for a field that opens with a quote, until the end or a line break. `line_` advances
 * on each line break taken and on each LF inside a quoted field, so messages name real lines.
 */
#include "csv_reader.h"

#include "platform/error.h"
#include "platform/error_numbers.h"

namespace mdbtool {
namespace {

class CsvScanner {
 public:
  CsvScanner(std::string_view text, const std::string& name) : text_(text), name_(name) {
    // Only the UTF-8 byte order mark is skipped.
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
  }

  std::vector<CsvRecord> Records() {
    std::vector<CsvRecord> records;
    while (at_ < text_.size()) records.push_back(Record());
    return records;
  }

 private:
  [[noreturn]] void Refuse(std::size_t line, const std::string& what) const {
    throw platform::Failure(platform::err::kInvalidArgument, "mdbtool",
                            name_ + " line " + std::to_string(line) + ": " + what);
  }

  // Takes a line break (CR LF or LF) when one comes next.
  bool LineBreak() {
    // CR LF is tried before LF, so a lone CR is no break and stays in the field's text.
    if (text_.compare(at_, 2, "\r\n") == 0) {
      at_ += 2;
    } else if (at_ < text_.size() && text_[at_] == '\n') {
      ++at_;
    } else {
      return false;
    }
    ++line_;
    return true;
  }

  CsvRecord Record() {
    CsvRecord record;
    record.line = line_;
    for (;;) {
      record.fields.push_back(Field(record.line));
      // Field and Quoted stop only at a comma, a line break or the end, so when neither the end
      // nor a break comes next, the character is a comma.
      if (at_ >= text_.size() || LineBreak()) return record;
      ++at_;  // the comma
    }
  }

  CsvField Field(std::size_t record_line) {
    CsvField field;
    if (at_ < text_.size() && text_[at_] == '"') return Quoted(record_line);
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' &&
           text_.compare(at_, 2, "\r\n") != 0) {
      // Example: in a,b"c,d the quote inside b"c is refused.
      if (text_[at_] == '"') Refuse(line_, "a quote inside a field that does not start with one");
      field.text += text_[at_++];
    }
    return field;
  }

  CsvField Quoted(std::size_t record_line) {
    CsvField field;
    field.quoted = true;
    const std::size_t opened = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        Refuse(opened, "a quoted field is not closed (the record starts on line " +
                           std::to_string(record_line) + ")");
      }
      const char c = text_[at_++];
      if (c == '"') {
        // A doubled quote inside a quoted field stands for one quote, and the field goes on.
        if (at_ < text_.size() && text_[at_] == '"') {
          field.text += '"';
          ++at_;
          continue;
        }
        break;
      }
      // Inside quotes a CR LF keeps both characters in the text; only the LF counts as a new line.
      if (c == '\n') ++line_;
      field.text += c;
    }
    // After the closing quote only a comma, a line break or the end may come.
    if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' &&
        text_.compare(at_, 2, "\r\n") != 0) {
      Refuse(line_, "text after the closing quote of a field");
    }
    return field;
  }

  std::string_view text_;
  const std::string& name_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

std::vector<CsvRecord> ReadCsv(std::string_view text, const std::string& name) {
  return CsvScanner(text, name).Records();
}

}  // namespace mdbtool
