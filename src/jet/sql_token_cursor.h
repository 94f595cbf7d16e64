#pragma once
// Walking the tokens of one statement, for the statement parsers: the
// current token, and taking it when it is a given word or symbol. The last
// token (kEnd) stays current once reached.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "jet/sql_lexer.h"

namespace jet::sql {

class TokenCursor {
 public:
  explicit TokenCursor(std::string_view sql) : tokens_(Tokenize(sql)) {}

  const Token& Peek() const { return tokens_[std::min(next_, tokens_.size() - 1)]; }
  const Token& Next() {
    const Token& token = Peek();
    if (next_ < tokens_.size() - 1) ++next_;
    return token;
  }
  bool SkipWord(std::string_view word) {
    if (!Peek().IsWord(word)) return false;
    Next();
    return true;
  }
  bool SkipSymbol(std::string_view symbol) {
    if (!Peek().IsSymbol(symbol)) return false;
    Next();
    return true;
  }

 private:
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
};

}  // namespace jet::sql
