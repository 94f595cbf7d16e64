#pragma once
// The words of a Jet SQL text: names (plain, or in brackets [x y]), text
// literals in double or single quotes (a doubled quote stands for one),
// numbers and punctuation. A literal or bracket left open becomes one
// kUnclosed token that reaches to the end of the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

enum class TokenKind { kName, kString, kNumber, kSymbol, kUnclosed, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // a name or literal without its brackets or quotes; the symbol
  bool bracketed = false;
  std::size_t offset = 0;  // where it starts in the SQL text
  std::size_t length = 0;

  // A plain (unbracketed) name equal to `word` without regard to case.
  bool IsWord(std::string_view word) const;
  bool IsSymbol(std::string_view symbol) const {
    return kind == TokenKind::kSymbol && text == symbol;
  }
};

// Every token of the text, ending with one kEnd token.
std::vector<Token> Tokenize(std::string_view sql);
// The same into `tokens`, reusing its tokens and their texts' storage, so
// that tokenizing one statement after another of the same length allocates
// nothing.
void TokenizeInto(std::string_view sql, std::vector<Token>& tokens);

// The first token of the text, as Tokenize gives it (kEnd for a blank text).
Token FirstToken(std::string_view sql);

// True for the words Jet reserves in the clauses this interface reads.
bool IsReservedWord(std::string_view word);

}  // namespace jet::sql
