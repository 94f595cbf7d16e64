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

// A text or number literal of a statement, as ShapeWithoutLiterals finds it.
struct LiteralSpan {
  TokenKind kind = TokenKind::kString;  // kString or kNumber
  std::size_t offset = 0;               // the value's characters (a text's
  std::size_t length = 0;               // without its quotes)
  char quote = 0;                       // a text's quote, doubled inside it
  bool doubled_quotes = false;          // for one
  bool after_minus = false;             // the token before is the symbol "-"
  std::size_t token_offset = 0;         // where its token starts in the text
  std::size_t shape_offset = 0;         // where its mark is in the shape
};

// The statement with the value of every text and number literal left out,
// each replaced by a mark of its kind (into `shape`), and where those values
// are (into `literals`), both reusing their storage. Two statements of one
// shape tokenize alike but for the values of their literals. False for a
// statement with a literal or bracket left open or with a byte a mark could
// be taken for.
bool ShapeWithoutLiterals(std::string_view sql, std::string& shape,
                          std::vector<LiteralSpan>& literals);

// The same for a text that equals the one `shape` and `literals` were made
// of up to and including the first character of literal `from`: the shape
// and the literals before it are kept, and the walk goes on from there.
bool ShapeWithoutLiteralsFrom(std::string_view sql, std::size_t from, std::string& shape,
                              std::vector<LiteralSpan>& literals);

// The value of a literal of `sql` as its token's text (into `out`).
void AssignLiteralText(std::string_view sql, const LiteralSpan& literal, std::string& out);

// The first token of the text, as Tokenize gives it (kEnd for a blank text).
Token FirstToken(std::string_view sql);

// True for the words Jet reserves in the clauses this interface reads.
bool IsReservedWord(std::string_view word);

}  // namespace jet::sql
