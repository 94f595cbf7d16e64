#include "jet/sql_lexer.h"

#include <array>
#include <cstdint>

#include "mdb/text/letter_case.h"

namespace jet::sql {
namespace {

// Character classes of the bytes, looked up once per byte of a statement.
enum CharClass : std::uint8_t { kOther = 0, kNameChar = 1, kDigit = 2, kBlank = 4 };

constexpr std::array<std::uint8_t, 256> CharClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = kOther;
    if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$') {
      k = kNameChar;
    }
    if (c >= '0' && c <= '9') k = kNameChar | kDigit;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') k = kBlank;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}

constexpr std::array<std::uint8_t, 256> kCharClasses = CharClasses();

bool Is(char c, CharClass k) {
  return (kCharClasses[static_cast<unsigned char>(c)] & k) != 0;
}

bool IsNameChar(char c) {
  return Is(c, kNameChar);
}

bool IsDigit(char c) {
  return Is(c, kDigit);
}

bool IsBlank(char c) {
  return Is(c, kBlank);
}

std::size_t NumberEnd(std::string_view sql, std::size_t pos) {
  while (pos < sql.size() && IsDigit(sql[pos])) ++pos;
  if (pos < sql.size() && sql[pos] == '.') {
    ++pos;
    while (pos < sql.size() && IsDigit(sql[pos])) ++pos;
  }
  if (pos < sql.size() && (sql[pos] == 'e' || sql[pos] == 'E')) {
    std::size_t exponent = pos + 1;
    if (exponent < sql.size() && (sql[exponent] == '+' || sql[exponent] == '-')) ++exponent;
    if (exponent < sql.size() && IsDigit(sql[exponent])) {
      pos = exponent;
      while (pos < sql.size() && IsDigit(sql[pos])) ++pos;
    }
  }
  return pos;
}

// Where one token lies, without its text: the tokenizer and the shape scan
// take the same decisions from it.
struct TokenSpan {
  TokenKind kind = TokenKind::kEnd;
  bool bracketed = false;
  bool doubled_quotes = false;   // a text literal holding a doubled quote
  std::size_t value_offset = 0;  // a name's, literal's or symbol's characters,
  std::size_t value_length = 0;  // without brackets or quotes
  std::size_t end = 0;           // just past the token
};

// A quoted literal starting at `pos` (the quote); kUnclosed when it is not
// closed.
TokenSpan ScanQuoted(std::string_view sql, std::size_t pos) {
  const char quote = sql[pos];
  TokenSpan span;
  span.value_offset = pos + 1;
  for (std::size_t at = pos + 1; at < sql.size(); ++at) {
    if (sql[at] != quote) continue;
    if (at + 1 < sql.size() && sql[at + 1] == quote) {
      span.doubled_quotes = true;
      ++at;
      continue;
    }
    span.kind = TokenKind::kString;
    span.value_length = at - span.value_offset;
    span.end = at + 1;
    return span;
  }
  span.kind = TokenKind::kUnclosed;
  span.value_length = sql.size() - span.value_offset;
  span.end = sql.size();
  return span;
}

// The token that starts at `pos` (not a blank, not the end).
TokenSpan ScanToken(std::string_view sql, std::size_t pos) {
  const char c = sql[pos];
  if (c == '"' || c == '\'') return ScanQuoted(sql, pos);
  TokenSpan span;
  span.value_offset = pos;
  if (c == '[') {
    const std::size_t close = sql.find(']', pos + 1);
    if (close == std::string_view::npos) {
      span.kind = TokenKind::kUnclosed;  // with no text
      span.end = sql.size();
    } else {
      span.kind = TokenKind::kName;
      span.bracketed = true;
      span.value_offset = pos + 1;
      span.value_length = close - pos - 1;
      span.end = close + 1;
    }
    return span;
  }
  if (IsDigit(c) || (c == '.' && pos + 1 < sql.size() && IsDigit(sql[pos + 1]))) {
    span.kind = TokenKind::kNumber;
    span.end = NumberEnd(sql, pos);
  } else if (IsNameChar(c)) {
    span.kind = TokenKind::kName;
    span.end = pos;
    while (span.end < sql.size() && IsNameChar(sql[span.end])) ++span.end;
  } else {
    span.kind = TokenKind::kSymbol;
    const std::string_view two = sql.substr(pos, 2);
    span.end = pos + ((two == "<>" || two == "<=" || two == ">=") ? 2 : 1);
  }
  span.value_length = span.end - pos;
  return span;
}

// The characters of a text literal with each doubled quote made one.
void AssignUnquoted(std::string_view value, char quote, std::string& out) {
  out.clear();
  for (std::size_t at = 0; at < value.size(); ++at) {
    out.push_back(value[at]);
    if (value[at] == quote && at + 1 < value.size() && value[at + 1] == quote) ++at;
  }
}

// The token that starts at `pos` (not a blank, not the end) into `token`,
// a fresh or reset one; `pos` moves past it.
void ReadToken(std::string_view sql, std::size_t& pos, Token& token) {
  const TokenSpan span = ScanToken(sql, pos);
  token.kind = span.kind;
  token.bracketed = span.bracketed;
  const std::string_view value = sql.substr(span.value_offset, span.value_length);
  const char c = sql[pos];
  if ((c == '"' || c == '\'') && span.doubled_quotes) {
    AssignUnquoted(value, c, token.text);
  } else {
    token.text.assign(value);
  }
  pos = span.end;
}

constexpr char kTextMark = '\x01';
constexpr char kNumberMark = '\x02';

// Walks the text from `pos` (a token's start, or the end) as Tokenize does,
// but only as far as literals need: names, bracketed names and symbols are
// passed over (a two-character symbol holds no character that starts a
// literal, so taking it as two changes nothing). The text before `copied`
// is in the shape already.
bool ContinueShape(std::string_view sql, std::size_t pos, std::size_t copied, bool after_minus,
                   std::string& shape, std::vector<LiteralSpan>& literals) {
  while (pos < sql.size()) {
    const char c = sql[pos];
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    const bool text = c == '"' || c == '\'';
    if (text || IsDigit(c) || (c == '.' && pos + 1 < sql.size() && IsDigit(sql[pos + 1]))) {
      const TokenSpan span = ScanToken(sql, pos);
      if (span.kind == TokenKind::kUnclosed) return false;
      shape.append(sql.substr(copied, pos - copied));
      literals.push_back({span.kind, span.value_offset, span.value_length, text ? c : '\0',
                          span.doubled_quotes, after_minus, pos, shape.size()});
      shape.push_back(text ? kTextMark : kNumberMark);
      copied = pos = span.end;
    } else if (IsNameChar(c)) {
      while (pos < sql.size() && IsNameChar(sql[pos])) ++pos;
    } else if (c == '[') {
      pos = sql.find(']', pos + 1);
      if (pos == std::string_view::npos) return false;
      ++pos;
    } else {
      if (c == kTextMark || c == kNumberMark) return false;
      ++pos;
    }
    after_minus = c == '-';
  }
  shape.append(sql.substr(copied));
  return true;
}

}  // namespace

bool ShapeWithoutLiterals(std::string_view sql, std::string& shape,
                          std::vector<LiteralSpan>& literals) {
  shape.clear();
  literals.clear();
  return ContinueShape(sql, 0, 0, false, shape, literals);
}

bool ShapeWithoutLiteralsFrom(std::string_view sql, std::size_t from, std::string& shape,
                              std::vector<LiteralSpan>& literals) {
  const LiteralSpan resume = literals.at(from);
  shape.resize(resume.shape_offset);
  literals.resize(from);
  return ContinueShape(sql, resume.token_offset, resume.token_offset, resume.after_minus, shape,
                       literals);
}

void AssignLiteralText(std::string_view sql, const LiteralSpan& literal, std::string& out) {
  const std::string_view value = sql.substr(literal.offset, literal.length);
  if (literal.doubled_quotes) {
    AssignUnquoted(value, literal.quote, out);
  } else {
    out.assign(value);
  }
}

Token FirstToken(std::string_view sql) {
  std::size_t pos = 0;
  while (pos < sql.size() && IsBlank(sql[pos])) ++pos;
  Token token;
  token.offset = pos;
  if (pos >= sql.size()) return token;
  ReadToken(sql, pos, token);
  token.length = pos - token.offset;
  return token;
}

bool Token::IsWord(std::string_view word) const {
  return kind == TokenKind::kName && !bracketed && mdb::SameLetters(text, word);
}

bool IsReservedWord(std::string_view word) {
  static constexpr std::array<std::string_view, 17> kWords = {
      "SELECT", "FROM", "WHERE", "ORDER", "BY",    "AND",    "OR",   "NOT",  "IS",
      "NULL",   "AS",   "ASC",   "DESC",  "GROUP", "HAVING", "TRUE", "FALSE"};
  // Only an ASCII text of the same length folds to one of these words.
  for (std::string_view w : kWords) {
    if (w.size() == word.size() && mdb::SameLetters(w, word)) return true;
  }
  return false;
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  tokens.reserve(sql.size() / 4 + 1);
  TokenizeInto(sql, tokens);
  return tokens;
}

void TokenizeInto(std::string_view sql, std::vector<Token>& tokens) {
  std::size_t count = 0;
  // The next token, reset, in a slot of `tokens` whose text keeps its storage.
  const auto next = [&]() -> Token& {
    if (count == tokens.size()) tokens.emplace_back();
    Token& token = tokens[count++];
    token.kind = TokenKind::kEnd;
    token.text.clear();
    token.bracketed = false;
    token.length = 0;
    return token;
  };
  std::size_t pos = 0;
  while (true) {
    while (pos < sql.size() && IsBlank(sql[pos])) ++pos;
    Token& token = next();
    token.offset = pos;
    if (pos >= sql.size()) {
      tokens.resize(count);
      return;
    }
    ReadToken(sql, pos, token);
    token.length = pos - token.offset;
  }
}

}  // namespace jet::sql
