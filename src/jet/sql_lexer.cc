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

// A quoted literal starting at `pos` (the quote); returns false when it is
// not closed.
bool ReadQuoted(std::string_view sql, std::size_t& pos, std::string& out) {
  char quote = sql[pos++];
  while (pos < sql.size()) {
    char c = sql[pos++];
    if (c != quote) {
      out.push_back(c);
      continue;
    }
    if (pos < sql.size() && sql[pos] == quote) {
      out.push_back(quote);
      ++pos;
      continue;
    }
    return true;
  }
  return false;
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

// The token that starts at `pos` (not a blank, not the end) into `token`,
// a fresh or reset one; `pos` moves past it.
void ReadToken(std::string_view sql, std::size_t& pos, Token& token) {
  char c = sql[pos];
  if (c == '"' || c == '\'') {
    token.kind = ReadQuoted(sql, pos, token.text) ? TokenKind::kString : TokenKind::kUnclosed;
  } else if (c == '[') {
    std::size_t close = sql.find(']', pos + 1);
    if (close == std::string_view::npos) {
      token.kind = TokenKind::kUnclosed;
      pos = sql.size();
    } else {
      token.kind = TokenKind::kName;
      token.bracketed = true;
      token.text.assign(sql.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    }
  } else if (IsDigit(c) || (c == '.' && pos + 1 < sql.size() && IsDigit(sql[pos + 1]))) {
    std::size_t end = NumberEnd(sql, pos);
    token.kind = TokenKind::kNumber;
    token.text.assign(sql.substr(pos, end - pos));
    pos = end;
  } else if (IsNameChar(c)) {
    std::size_t end = pos;
    while (end < sql.size() && IsNameChar(sql[end])) ++end;
    token.kind = TokenKind::kName;
    token.text.assign(sql.substr(pos, end - pos));
    pos = end;
  } else {
    token.kind = TokenKind::kSymbol;
    std::string_view two = sql.substr(pos, 2);
    if (two == "<>" || two == "<=" || two == ">=") {
      token.text.assign(two);
      pos += 2;
    } else {
      token.text.assign(1, c);
      ++pos;
    }
  }
}

}  // namespace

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
