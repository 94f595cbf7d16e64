/*
 * Parses INSERT, UPDATE and DELETE with a token cursor. Each statement method first sets the error
 * number and text that every later Fail reports, so a syntax error anywhere in an INSERT gets the
 * INSERT message. Values are limited to literals. The WHERE condition is not tokenized here but
 * cut from the source text after the WHERE keyword. ParseChange first checks the leading word,
 * then dispatches on it.
 */
#include "jet/sql_change_parser.h"

#include <algorithm>
#include <utility>

#include "jet/errors.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"
#include "jet/sql_token_cursor.h"

namespace jet::sql {
namespace {

// Inherits TokenCursor privately for Peek, Next and SkipSymbol, and keeps sql_ so that
// OptionalWhere can slice the original text by token offset.
class ChangeParser : TokenCursor {
 public:
  explicit ChangeParser(std::string_view sql) : TokenCursor(sql), sql_(sql) {}

  ChangeStatement Statement() {
    if (Peek().IsWord("INSERT")) return Insert();
    if (Peek().IsWord("UPDATE")) return Update();
    // Anything else is taken as DELETE, which holds because ParseChange admits only the three
    // leading words.
    return Delete();
  }

 private:
  void ExpectWord(std::string_view word) {
    if (!Peek().IsWord(word)) Fail();
    Next();
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!SkipSymbol(symbol)) Fail();
  }

  // Reports whatever failure_ and failure_text_ hold; until a statement method sets them, that is
  // kInvalidStatement with empty text.
  [[noreturn]] void Fail() const { ThrowDao(failure_, dao_source::kDatabase, failure_text_); }

  void FailWith(std::int32_t number, std::string text) {
    failure_ = number;
    failure_text_ = std::move(text);
  }

  std::string Name() {
    const Token& t = Peek();
    // A bracketed name may be a reserved word, such as [Order]; an unbracketed reserved word
    // fails.
    if (t.kind != TokenKind::kName || (!t.bracketed && IsReservedWord(t.text))) Fail();
    return Next().text;
  }

  Value Literal() {
    const Token& t = Peek();
    if (t.kind == TokenKind::kString) return mdb::Text{Next().text};
    if (t.kind == TokenKind::kNumber) return NumberLiteral(Next().text, false);
    // A sign applies only to a number token right after it, and it is passed to NumberLiteral as a
    // flag rather than joined to the text.
    if (t.IsSymbol("-") || t.IsSymbol("+")) {
      const bool negative = Next().text == "-";
      if (Peek().kind != TokenKind::kNumber) Fail();
      return NumberLiteral(Next().text, negative);
    }
    // The three keyword literals are tried in turn; any other token falls through to Fail.
    for (auto [word, value] : {std::pair<const char*, Value>{"NULL", mdb::Null{}},
                               std::pair<const char*, Value>{"TRUE", true},
                               std::pair<const char*, Value>{"FALSE", false}}) {
      if (t.IsWord(word)) {
        Next();
        return value;
      }
    }
    // Fail is [[noreturn]], so no return statement is needed after it.
    Fail();
  }

  // The end of the statement: an optional semicolon, then nothing.
  void End() {
    SkipSymbol(";");
    // An unclosed token gets the statement's syntax error rather than the characters-after-end
    // error.
    if (Peek().kind == TokenKind::kUnclosed) Fail();
    if (Peek().kind != TokenKind::kEnd) {
      ThrowDao(platform::err::kCharactersAfterEnd, dao_source::kDatabase,
               "Characters found after the end of the SQL statement.");
    }
  }

  // WHERE and the rest of the text, which the SELECT parser reads; or the end.
  std::string OptionalWhere() {
    if (!Peek().IsWord("WHERE")) {
      End();
      return {};
    }
    const Token& where = Next();
    // Everything after the WHERE keyword is kept raw, including any trailing semicolon or extra
    // text, for the SELECT parser to judge.
    return std::string(sql_.substr(where.offset + where.length));
  }

  InsertStatement Insert() {
    FailWith(platform::err::kSyntaxErrorInInsert,
             "INSERT INTO is not written as INSERT INTO table [(fields)] VALUES (values).");
    InsertStatement statement;
    // Skips the INSERT word that Statement has already seen.
    Next();
    ExpectWord("INTO");
    statement.table = Name();
    if (SkipSymbol("(")) {
      do {
        // Once ( appears, at least one name is required, so () fails.
        statement.columns.push_back(Name());
      } while (SkipSymbol(","));
      ExpectSymbol(")");
    }
    ExpectWord("VALUES");
    ExpectSymbol("(");
    // VALUES needs at least one literal; the number of values is compared with the fields only
    // when the statement runs.
    do {
      statement.values.push_back(Literal());
    } while (SkipSymbol(","));
    ExpectSymbol(")");
    End();
    return statement;
  }

  UpdateStatement Update() {
    FailWith(platform::err::kSyntaxErrorInUpdate,
             "UPDATE is not written as UPDATE table SET field = value, ... [WHERE condition].");
    UpdateStatement statement;
    Next();
    statement.table = Name();
    ExpectWord("SET");
    do {
      Assignment assignment;
      assignment.column = Name();
      ExpectSymbol("=");
      assignment.value = Literal();
      statement.assignments.push_back(std::move(assignment));
    } while (SkipSymbol(","));
    // Without WHERE, OptionalWhere checks the end of the statement itself; with it, the end is
    // left to the SELECT parser.
    statement.where = OptionalWhere();
    return statement;
  }

  DeleteStatement Delete() {
    FailWith(platform::err::kSyntaxErrorInFrom, "Syntax error in FROM clause.");
    DeleteStatement statement;
    Next();
    // Both DELETE FROM t and DELETE * FROM t are accepted.
    SkipSymbol("*");
    ExpectWord("FROM");
    statement.table = Name();
    statement.where = OptionalWhere();
    return statement;
  }

  std::string_view sql_;
  std::int32_t failure_ = platform::err::kInvalidStatement;
  std::string failure_text_;
};

}  // namespace

bool IsChangeStatement(std::string_view sql) {
  // Only the first 64 characters at most are handed to FirstToken.
  const Token first = FirstToken(sql.substr(0, std::min<std::size_t>(sql.size(), 64)));
  return first.IsWord("INSERT") || first.IsWord("UPDATE") || first.IsWord("DELETE");
}

ChangeStatement ParseChange(std::string_view sql) {
  if (!IsChangeStatement(sql)) {
    ThrowDao(platform::err::kInvalidStatement, dao_source::kDatabase,
             "Invalid SQL statement; expected 'DELETE', 'INSERT', 'SELECT' or 'UPDATE'.");
  }
  return ChangeParser(sql).Statement();
}

}  // namespace jet::sql
