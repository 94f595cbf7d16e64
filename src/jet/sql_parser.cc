/*
 * Parses one Jet SQL SELECT into a SelectStatement. The text is tokenized once, and a
 * recursive-descent Parser then reads it clause by clause: the select list, FROM, an optional
 * WHERE, an optional ORDER BY and an optional ';'. clause_ records the clause being read so that
 * Fail raises that clause's DAO error. where_begin_ lets the condition's own text be kept in the
 * statement and quoted in error messages. Condition, Term and Factor give OR the lowest
 * precedence, then AND, then NOT, IS NULL and the comparisons. Depth is bounded twice: heights_
 * limits how tall the operator tree may grow, and open_levels_ limits how deep the reading
 * recurses.
 */
#include "jet/sql_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "jet/errors.h"
#include "jet/sql_lexer.h"

namespace jet::sql {
namespace {

enum class Clause { kSelect, kFrom, kWhere, kOrderBy };

class Parser {
 public:
  // tokens_ always ends with one kEnd token, and Peek and Next depend on that.
  explicit Parser(std::string_view sql) : sql_(sql), tokens_(Tokenize(sql)) {}

  SelectStatement Statement() {
    SelectStatement statement;
    if (!Peek().IsWord("SELECT")) ThrowNotSelect();
    Next();
    clause_ = Clause::kSelect;
    SelectList(statement);
    clause_ = Clause::kFrom;
    From(statement);
    if (Peek().IsWord("WHERE")) {
      Next();
      clause_ = Clause::kWhere;
      // This is the offset of the condition's first token; for an empty condition it is the kEnd
      // token's offset, the end of the text.
      where_begin_ = Peek().offset;
      statement.where = Condition();
      statement.where_text = WhereText();
      // Only ORDER, ';' or the end may follow the condition, so a leftover operand, as in "a = 1
      // b", fails here with the missing-operator message.
      if (!AtClauseEnd(/*allow_where=*/false)) Fail();
    }
    if (Peek().IsWord("ORDER")) {
      Next();
      clause_ = Clause::kOrderBy;
      if (!Peek().IsWord("BY")) Fail();
      Next();
      OrderBy(statement);
    }
    // One ';' is allowed; any token after it, as in "SELECT * FROM t; x", raises
    // kCharactersAfterEnd.
    if (Peek().IsSymbol(";")) Next();
    if (Peek().kind != TokenKind::kEnd) {
      ThrowDao(platform::err::kCharactersAfterEnd, dao_source::kDatabase,
               "Characters found after the end of the SQL statement.");
    }
    return statement;
  }

 private:
  const Token& Peek(std::size_t ahead = 0) const {
    // Looking past the end is clamped to the last token, so it yields kEnd.
    std::size_t at = std::min(next_ + ahead, tokens_.size() - 1);
    return tokens_[at];
  }
  const Token& Next() {
    const Token& token = Peek();
    // Next stays on kEnd once it is reached, so further calls keep returning it.
    if (next_ < tokens_.size() - 1) ++next_;
    return token;
  }

  // Takes the symbol when it comes next.
  bool Skip(std::string_view symbol) {
    if (!Peek().IsSymbol(symbol)) return false;
    Next();
    return true;
  }

  [[noreturn]] static void ThrowNotSelect() {
    ThrowDao(platform::err::kInvalidStatement, dao_source::kDatabase,
             "Invalid SQL statement: only SELECT statements can be opened as a recordset.");
  }

  [[noreturn]] void Fail() const {
    switch (clause_) {
      case Clause::kSelect:
        ThrowDao(platform::err::kSyntaxErrorInSelect, dao_source::kDatabase,
                 "The SELECT statement holds a reserved word or an argument name that is "
                 "misspelled or missing, or its punctuation is wrong.");
      case Clause::kFrom:
        ThrowDao(platform::err::kSyntaxErrorInFrom, dao_source::kDatabase,
                 "Syntax error in FROM clause.");
      case Clause::kWhere: {
        bool in_string = false;
        // If any unclosed literal or bracket lies at or after the failing token, the string
        // message is chosen.
        for (std::size_t i = next_; i < tokens_.size(); ++i) {
          if (tokens_[i].kind == TokenKind::kUnclosed) in_string = true;
        }
        std::string text = WhereText();
        ThrowDao(
            platform::err::kSyntaxErrorInQuery, dao_source::kDatabase,
            std::string(in_string ? "Syntax error in string" : "Syntax error (missing operator)") +
                " in query expression '" + text + "'.");
      }
      case Clause::kOrderBy:
        ThrowDao(platform::err::kSyntaxErrorInOrderBy, dao_source::kDatabase,
                 "Syntax error in ORDER BY clause.");
    }
    // Control reaches this only if clause_ holds a value outside its enumerators; it keeps the
    // [[noreturn]] promise.
    std::abort();
  }

  // The condition as written: from after WHERE to ORDER BY, ';' or the end.
  std::string WhereText() const {
    std::size_t end = sql_.size();
    // Stopping at i + 1 < size keeps tokens_[i + 1] valid. ORDER ends the text only when BY
    // follows it, and bracketed [ORDER] is never a word.
    for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.offset < where_begin_) continue;
      if (t.IsSymbol(";") || (t.IsWord("ORDER") && tokens_[i + 1].IsWord("BY"))) {
        end = t.offset;
        break;
      }
    }
    // If where_begin_ lies past `end`, the length is zero rather than wrapping around. For "WHERE
    // a = 1 ORDER BY a", the text is "a = 1" once the trailing blank is trimmed.
    std::string text(sql_.substr(where_begin_, end - std::min(end, where_begin_)));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
      text.pop_back();
    }
    return text;
  }

  // A name token that may stand for a table or column.
  bool IsName(const Token& token) const {
    // Brackets make any word a name, so [Order] can name a column.
    return token.kind == TokenKind::kName && (token.bracketed || !IsReservedWord(token.text));
  }

  std::string Name() {
    if (!IsName(Peek())) Fail();
    return Next().text;
  }

  // The name after a qualifier's dot: there a reserved word is a name too.
  std::string QualifiedName() {
    // After a dot any name token is accepted, so t.Order reads as the column Order of t.
    if (Peek().kind != TokenKind::kName) Fail();
    return Next().text;
  }

  bool AtClauseEnd(bool allow_where) const {
    const Token& t = Peek();
    return t.kind == TokenKind::kEnd || t.IsSymbol(";") || t.IsWord("ORDER") ||
           (allow_where && t.IsWord("WHERE"));
  }

  void SelectList(SelectStatement& statement) {
    if (Peek().IsSymbol("*")) {
      Next();
      // SELECT * gives a single kAllColumns item with no qualifier, and no further items may
      // follow it.
      statement.items.push_back(SelectItem{SelectItem::Kind::kAllColumns, {}, {}});
    } else {
      do {
        statement.items.push_back(Item());
      } while (Skip(","));
    }
    if (!Peek().IsWord("FROM")) Fail();
    Next();
  }

  SelectItem Item() {
    SelectItem item;
    // Accepts name, qualifier.name or qualifier.*; an alias must follow AS.
    std::string first = Name();
    if (Peek().IsSymbol(".")) {
      Next();
      if (Peek().IsSymbol("*")) {
        Next();
        item.kind = SelectItem::Kind::kAllColumns;
        item.column.qualifier = first;
        return item;
      }
      item.column.qualifier = first;
      item.column.name = QualifiedName();
    } else {
      item.column.name = first;
    }
    if (Peek().IsWord("AS")) {
      Next();
      item.alias = Name();
    }
    return item;
  }

  void From(SelectStatement& statement) {
    statement.table = Name();
    if (Peek().IsWord("AS")) {
      Next();
      // An alias may come with or without AS. A reserved word such as WHERE is not taken as an
      // implicit alias, because IsName rejects it.
      statement.alias = Name();
    } else if (IsName(Peek())) {
      statement.alias = Next().text;
    }
    if (!AtClauseEnd(/*allow_where=*/true)) Fail();
  }

  std::unique_ptr<Expr> Condition() {
    std::unique_ptr<Expr> left = Term();
    // The loop builds a left-leaning tree: a OR b OR c becomes ((a OR b) OR c). Each operator adds
    // one level, which kMaxNesting bounds.
    while (Peek().IsWord("OR")) {
      Next();
      left = Binary(Expr::Kind::kOr, std::move(left), Term());
    }
    return left;
  }

  std::unique_ptr<Expr> Term() {
    std::unique_ptr<Expr> left = Factor();
    while (Peek().IsWord("AND")) {
      Next();
      left = Binary(Expr::Kind::kAnd, std::move(left), Factor());
    }
    return left;
  }

  std::unique_ptr<Expr> Factor() {
    if (Peek().IsWord("NOT")) {
      Next();
      // The Level is held across the recursive Factor, so each NOT in a run such as NOT NOT NOT x
      // counts against the limit.
      const Level level(*this);
      return Node(Expr::Kind::kNot, Factor());
    }
    std::unique_ptr<Expr> left = Operand();
    if (Peek().IsWord("IS")) {
      Next();
      const bool negated = Peek().IsWord("NOT");
      if (negated) Next();
      if (!Peek().IsWord("NULL")) Fail();
      Next();
      auto node = Node(Expr::Kind::kIsNull, std::move(left));
      node->negated = negated;
      return node;
    }
    // A factor holds at most one comparison: in a = b = c the second "=" is left over, and the
    // caller fails at the clause end.
    if (std::optional<CompareOp> op = ComparisonOperator()) {
      Next();
      auto node = Binary(Expr::Kind::kCompare, std::move(left), Operand());
      node->op = *op;
      return node;
    }
    return left;
  }

  std::optional<CompareOp> ComparisonOperator() const {
    const Token& t = Peek();
    if (t.kind != TokenKind::kSymbol) return std::nullopt;
    if (t.text == "=") return CompareOp::kEqual;
    if (t.text == "<>") return CompareOp::kNotEqual;
    if (t.text == "<") return CompareOp::kLess;
    if (t.text == ">") return CompareOp::kGreater;
    if (t.text == "<=") return CompareOp::kLessOrEqual;
    if (t.text == ">=") return CompareOp::kGreaterOrEqual;
    return std::nullopt;
  }

  std::unique_ptr<Expr> Operand() {
    const Token& t = Peek();
    // A parenthesized condition becomes an operand, so its truth can itself be compared.
    if (t.IsSymbol("(")) {
      Next();
      const Level level(*this);
      std::unique_ptr<Expr> inner = Condition();
      if (!Peek().IsSymbol(")")) Fail();
      Next();
      return inner;
    }
    if (t.kind == TokenKind::kString) return Literal(mdb::Text{Next().text});
    if (t.kind == TokenKind::kNumber) return Literal(NumberLiteral(Next().text, false));
    // A sign folds only into a number that follows it: "- 5" gives the literal -5, while "-x"
    // fails in Name.
    if ((t.IsSymbol("-") || t.IsSymbol("+")) && Peek(1).kind == TokenKind::kNumber) {
      bool negative = Next().text == "-";
      return Literal(NumberLiteral(Next().text, negative));
    }
    // These literals must be unbracketed words, so [NULL] is read as a column.
    for (auto [word, value] : {std::pair<const char*, Value>{"NULL", mdb::Null{}},
                               std::pair<const char*, Value>{"TRUE", true},
                               std::pair<const char*, Value>{"FALSE", false}}) {
      if (t.IsWord(word)) {
        Next();
        return Literal(value);
      }
    }
    auto node = std::make_unique<Expr>();
    node->kind = Expr::Kind::kColumn;
    node->column = Column();
    return node;
  }

  ColumnRef Column() {
    ColumnRef ref;
    ref.name = Name();
    if (Peek().IsSymbol(".")) {
      Next();
      ref.qualifier = std::move(ref.name);
      ref.name = QualifiedName();
    }
    return ref;
  }

  static std::unique_ptr<Expr> Literal(Value value) {
    auto node = std::make_unique<Expr>();
    node->kind = Expr::Kind::kLiteral;
    node->literal = std::move(value);
    return node;
  }

  std::unique_ptr<Expr> Binary(Expr::Kind kind, std::unique_ptr<Expr> left,
                               std::unique_ptr<Expr> right) {
    return Node(kind, std::move(left), std::move(right));
  }

  // An operator node over its operands; fails when the tree grows higher
  // than kMaxNesting (a long AND or OR chain grows it one level per operator).
  std::unique_ptr<Expr> Node(Expr::Kind kind, std::unique_ptr<Expr> left,
                             std::unique_ptr<Expr> right = nullptr) {
    // A leaf's height is 1, so a AND b has height 1 + max(1, 1) = 2.
    const std::size_t height = 1 + std::max(HeightOf(left.get()), HeightOf(right.get()));
    if (height > kMaxNesting) ThrowTooDeep();
    auto node = std::make_unique<Expr>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    // Moving a unique_ptr keeps the node's address, so this entry stays valid once the node is
    // attached to a parent.
    heights_[node.get()] = height;
    return node;
  }

  // Operands (columns, literals) are one level high.
  std::size_t HeightOf(const Expr* expr) const {
    if (expr == nullptr) return 0;
    auto found = heights_.find(expr);
    // A node missing from the map is a column or literal.
    return found == heights_.end() ? 1 : found->second;
  }

  // One level of parentheses or NOT, held while its content is read: reading
  // recurses once per level, so the limit keeps the stack bounded.
  class Level {
   public:
    explicit Level(Parser& parser) : parser_(parser) {
      if (++parser_.open_levels_ > kMaxNesting) ThrowTooDeep();
    }
    ~Level() { --parser_.open_levels_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& parser_;
  };

  [[noreturn]] static void ThrowTooDeep() {
    ThrowDao(platform::err::kQueryTooComplex, dao_source::kDatabase,
             "The query expression is too complex: it nests more than " +
                 std::to_string(kMaxNesting) + " levels deep.");
  }

  void OrderBy(SelectStatement& statement) {
    do {
      OrderItem item;
      item.column = Column();
      if (Peek().IsWord("ASC")) {
        Next();
      } else if (Peek().IsWord("DESC")) {
        Next();
        item.descending = true;
      }
      statement.order.push_back(std::move(item));
    } while (Skip(","));
    // ORDER BY must be the last clause; only ';' or the end may follow it.
    if (!(Peek().kind == TokenKind::kEnd || Peek().IsSymbol(";"))) Fail();
  }

  // How deep a condition may nest, in parentheses, NOTs and operators over
  // operands; the binder and the evaluator recurse once per level too.
  static constexpr std::size_t kMaxNesting = 256;

  std::string_view sql_;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  Clause clause_ = Clause::kSelect;
  std::size_t where_begin_ = 0;
  std::size_t open_levels_ = 0;
  std::unordered_map<const Expr*, std::size_t> heights_;  // operator nodes only
};

}  // namespace

bool IsSelectStatement(std::string_view source) {
  // Only the first 64 bytes are tokenized, so the check costs the same however long the text is.
  return FirstToken(source.substr(0, std::min<std::size_t>(source.size(), 64))).IsWord("SELECT");
}

SelectStatement ParseSelect(std::string_view sql) {
  return Parser(sql).Statement();
}

Value NumberLiteral(const std::string& text, bool negative) {
  // Examples: "12" gives int32 12, "12.0" gives a double, and "3000000000" gives a double because
  // it is out of the int32 range. "2147483648" with `negative` set gives int32 min.
  double number = std::strtod(text.c_str(), nullptr);
  if (negative) number = -number;
  // A number is whole when its text holds no '.', 'e' or 'E'.
  bool whole = text.find_first_of(".eE") == std::string::npos;
  if (whole && number >= std::numeric_limits<std::int32_t>::min() &&
      number <= std::numeric_limits<std::int32_t>::max()) {
    return static_cast<std::int32_t>(number);
  }
  return number;
}

}  // namespace jet::sql
