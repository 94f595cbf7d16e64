/*
 * Parses a profile buffer into ProfileLine records of byte offsets, classifying each line once,
 * and answers lookups and edits from those offsets. FindEntry is the shared search: it finds the
 * first copy of a section, then the first matching key and the section's last entry line. Those
 * results tell EditProfileValue whether to rewrite a value in place, add a key after the section's
 * last entry or add a new section at the end. Edits splice new bytes in with ReplaceSpan, so every
 * byte outside the changed span stays as it was. ParseProfileInteger reads a value into a 32-bit
 * integer with an overflow flag.
 */
#include "platform/profile_bytes.h"

#include <limits>

#include "platform/windows1252.h"

namespace platform {
namespace {

bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string_view UpToNul(std::string_view text) {
  // Text without a NUL is kept whole, since find then gives npos.
  return text.substr(0, text.find('\0'));
}

// The offsets of text trimmed within [begin, end) of bytes.
std::pair<std::size_t, std::size_t> TrimmedSpan(std::string_view bytes, std::size_t begin,
                                                std::size_t end) {
  while (begin < end && IsProfileBlank(bytes[begin])) ++begin;
  while (end > begin && IsProfileBlank(bytes[end - 1])) --end;
  // Offsets stay absolute in the buffer; an all-blank span gives begin equal to end.
  return {begin, end};
}

std::string_view NameOf(std::string_view text) {
  // It trims, cuts at the first NUL and trims again, so " ab \0cd" gives "ab": the blank before
  // the NUL is dropped too.
  return TrimProfileBlanks(UpToNul(TrimProfileBlanks(text)));
}

void ClassifyLine(std::string_view bytes, ProfileLine& line) {
  const auto [begin, end] = TrimmedSpan(bytes, line.begin, line.content_end);
  // An empty or all-blank line stays kBlank with no name.
  if (begin == end) return;
  const std::string_view content = bytes.substr(begin, end - begin);
  if (content.front() == '[') {
    const std::size_t close = content.rfind(']');
    // A ']' must follow the '[': "[" alone falls through and becomes an entry named "[", while
    // "[]" is a section named "".
    if (close != std::string_view::npos && close > 0) {
      line.kind = ProfileLine::Kind::kSection;
      // The name ends at the last ']', so "[a]b]" names section "a]b".
      line.name = NameOf(content.substr(1, close - 1));
      return;
    }
  }
  line.kind = ProfileLine::Kind::kEntry;
  const std::size_t equals = content.find('=');
  // With no '=' the whole content is the key and equals stays unset.
  line.name = NameOf(content.substr(0, equals));
  if (equals == std::string_view::npos) return;
  // Stored as an offset into the whole buffer, not into the trimmed content.
  line.equals = begin + equals;
  // The value is trimmed within the line: for "k =  v  " value_begin is at 'v' and value_end just
  // after it.
  const auto [value_begin, value_end] = TrimmedSpan(bytes, begin + equals + 1, end);
  line.value_begin = value_begin;
  line.value_end = value_end;
}

bool NamesMatch(std::string_view in_file, std::string_view requested) {
  return EqualsIgnoringCaseWindows1252(in_file, requested);
}

// Where an entry is, or would go.
struct EntryPlace {
  bool section_found = false;
  std::optional<std::size_t> entry;  // index of the entry's line
  // Index of the last non-blank line of the section (its header when the
  // body is empty); nullopt for an empty section "" at the start of the file.
  std::optional<std::size_t> last_line;
};

EntryPlace FindEntry(const std::vector<ProfileLine>& lines, std::string_view section,
                     std::string_view key) {
  section = TrimProfileBlanks(section);
  key = TrimProfileBlanks(key);
  EntryPlace place;
  std::size_t i = 0;
  // Lines before the first section line are the first copy of section "".
  if (!section.empty()) {
    while (i < lines.size() &&
           !(lines[i].kind == ProfileLine::Kind::kSection && NamesMatch(lines[i].name, section))) {
      ++i;
    }
    // A missing section leaves section_found false, which makes EditProfileValue append a new
    // section.
    if (i == lines.size()) return place;
    // The header is the last line until an entry follows it, and the scan resumes after it.
    place.last_line = i++;
  } else {
    place.last_line = std::nullopt;
  }
  place.section_found = true;
  // The body ends at the next section line, so later copies of the section are never searched.
  for (; i < lines.size() && lines[i].kind != ProfileLine::Kind::kSection; ++i) {
    if (lines[i].kind != ProfileLine::Kind::kEntry) continue;
    // Only entry lines move last_line, so a new key goes before any blank lines that follow the
    // last entry.
    place.last_line = i;
    // The first matching key is kept even when the key repeats further down.
    if (!place.entry && NamesMatch(lines[i].name, key)) place.entry = i;
  }
  return place;
}

std::string_view FirstLineEnd(std::string_view bytes) {
  const std::size_t pos = bytes.find_first_of("\r\n");
  // A buffer with no line end uses CR LF.
  if (pos == std::string_view::npos) return "\r\n";
  // A CR with no LF after it, including one at the very end of the buffer, counts as a line end of
  // its own.
  if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') return "\r\n";
  return bytes.substr(pos, 1);
}

std::string ReplaceSpan(std::string_view bytes, std::size_t begin, std::size_t end,
                        std::string_view replacement) {
  std::string out;
  out.reserve(bytes.size() + replacement.size());
  out.append(bytes.substr(0, begin));
  out.append(replacement);
  out.append(bytes.substr(end));
  return out;
}

std::string ReplaceEntryValue(std::string_view bytes, const ProfileLine& line,
                              std::string_view value) {
  if (!line.equals) {
    // A key with no '=' gets "=value" right before its line end, so "k\n" becomes "k=v\n".
    return ReplaceSpan(bytes, line.content_end, line.content_end, "=" + std::string(value));
  }
  if (line.value_begin == line.value_end) {
    // An empty value goes right after the '=', keeping the blanks that followed it, so "k = \n"
    // becomes "k =v \n".
    return ReplaceSpan(bytes, *line.equals + 1, *line.equals + 1, value);
  }
  // Otherwise only the trimmed old value is replaced, quotes included, and the blanks around it
  // are kept.
  return ReplaceSpan(bytes, line.value_begin, line.value_end, value);
}

// Inserts new lines after the given line (or at the start of the buffer),
// ending that line first when it is the last one and has no line end.
std::string InsertLinesAfter(std::string_view bytes, const std::vector<ProfileLine>& lines,
                             std::optional<std::size_t> after, std::string_view new_lines) {
  // With no line to follow, the new lines open the buffer, as for section "" with no entries.
  if (!after) return ReplaceSpan(bytes, 0, 0, new_lines);
  const ProfileLine& line = lines[*after];
  std::string insert;
  // The last line of a buffer without a final line end is ended first, so the new line does not
  // join it.
  if (line.content_end == line.end) insert = FirstLineEnd(bytes);
  insert += new_lines;
  // The new lines go in after the line end, before any blank lines that follow.
  return ReplaceSpan(bytes, line.end, line.end, insert);
}

}  // namespace

std::string_view TrimProfileBlanks(std::string_view text) {
  while (!text.empty() && IsProfileBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<ProfileLine> SplitProfileLines(std::string_view bytes) {
  std::vector<ProfileLine> lines;
  std::size_t pos = 0;
  // Each pass takes one line: "a\r\nb\rc" gives begin, content_end and end of [0,1,3], [3,4,5] and
  // [5,6,6]. An empty buffer gives no lines, and a final line end adds no empty line.
  while (pos < bytes.size()) {
    ProfileLine line;
    line.begin = pos;
    while (pos < bytes.size() && !IsLineEnd(bytes[pos])) ++pos;
    line.content_end = pos;
    if (pos < bytes.size()) {
      // CR LF is one line end of two bytes; a CR alone or an LF alone is one byte.
      const bool crlf = bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
    line.end = pos;
    ClassifyLine(bytes, line);
    lines.push_back(line);
  }
  return lines;
}

std::optional<std::string> LookUpProfileValue(std::string_view bytes, std::string_view section,
                                              std::string_view key) {
  const std::vector<ProfileLine> lines = SplitProfileLines(bytes);
  const EntryPlace place = FindEntry(lines, section, key);
  if (!place.entry) return std::nullopt;
  const ProfileLine& line = lines[*place.entry];
  // A key without '=' reads as absent, like a missing key.
  if (!line.equals) return std::nullopt;
  std::string_view value =
      UpToNul(bytes.substr(line.value_begin, line.value_end - line.value_begin));
  // Only one matching pair is removed: "a b" in double quotes gives a b, while a double quote
  // closed by a single quote stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string EditProfileValue(std::string_view bytes, std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::vector<ProfileLine> lines = SplitProfileLines(bytes);
  const EntryPlace place = FindEntry(lines, section, key);
  const std::string_view eol = FirstLineEnd(bytes);
  // The key is written trimmed and the value as given, ended with the file's first line end.
  const std::string entry_line =
      std::string(TrimProfileBlanks(key)) + "=" + std::string(value) + std::string(eol);
  // A found key takes priority over the other cases.
  if (place.entry) return ReplaceEntryValue(bytes, lines[*place.entry], value);
  // The section exists, so the key goes after its last entry or header; an empty section name
  // always takes this branch.
  if (place.section_found) return InsertLinesAfter(bytes, lines, place.last_line, entry_line);
  const std::string section_line =
      "[" + std::string(TrimProfileBlanks(section)) + "]" + std::string(eol) + entry_line;
  // An empty buffer becomes just the new section and entry.
  if (lines.empty()) return section_line;
  // A missing section goes after the last line of the buffer.
  return InsertLinesAfter(bytes, lines, lines.size() - 1, section_line);
}

ProfileInteger ParseProfileInteger(std::string_view value) {
  // A quoted value keeps the blanks inside its quotes (" 12"); the number
  // reading skips them, and every other control byte before the number, as
  // Windows does.
  while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ') value.remove_prefix(1);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  // Accumulates as a magnitude in 64 bits; beyond 2^31 it is an overflow.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    // Digits stop at the first non-digit: "12abc" gives 12, and no digits give 0.
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > kLimit) {
      overflow = true;
      magnitude = kLimit + 1;  // keeps the accumulation bounded
    }
  }
  // The negative side allows one more, so "-2147483648" fits while "2147483648" is an overflow.
  if (overflow || magnitude > (negative ? kLimit : kLimit - 1)) return {0, true};
  const auto signed_value = static_cast<std::int64_t>(magnitude);
  // The magnitude is at most 2^31 here, so negating in 64 bits and then narrowing cannot wrap.
  return {static_cast<std::int32_t>(negative ? -signed_value : signed_value), false};
}

}  // namespace platform
