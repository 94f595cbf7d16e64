#include "jet/query_plans.h"

#include <charconv>
#include <iterator>
#include <variant>

#include "jet/cached_table.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"

namespace jet {
namespace {

// Programs run a handful of statement shapes; this bounds the memory of one
// that builds ever new ones.
constexpr std::size_t kMaxEntries = 64;

bool IsLiteralToken(const sql::Token& token) {
  return token.kind == sql::TokenKind::kString || token.kind == sql::TokenKind::kNumber;
}

// The statement with the values of its literals left out: every token's kind,
// and the text of every other token exactly as written (into `shape`, whose
// storage is reused from statement to statement).
void ShapeOf(const std::vector<sql::Token>& tokens, std::string& shape) {
  shape.clear();
  for (const sql::Token& token : tokens) {
    // Kind, bracket mark, and for a token that is no literal its length and
    // a colon, then its text.
    char head[32];
    head[0] = static_cast<char>('0' + static_cast<int>(token.kind));
    head[1] = token.bracketed ? 'b' : '-';
    if (IsLiteralToken(token)) {
      shape.append(head, 2);
      continue;
    }
    auto [end, error] = std::to_chars(head + 2, std::end(head) - 1, token.text.size());
    *end++ = ':';
    shape.append(head, end);
    shape += token.text;
  }
}

// Literal nodes that stand for a text or number token (TRUE, FALSE and NULL
// are words of the shape), in the order of the text: the parser builds every
// node's left side from the text before its right side.
void CollectSlots(sql::Expr& node, std::vector<sql::Expr*>& slots) {
  if (node.kind == sql::Expr::Kind::kLiteral) {
    const Value& v = node.literal;
    if (std::holds_alternative<mdb::Text>(v) || std::holds_alternative<std::int32_t>(v) ||
        std::holds_alternative<double>(v)) {
      slots.push_back(&node);
    }
    return;
  }
  if (node.left) CollectSlots(*node.left, slots);
  if (node.right) CollectSlots(*node.right, slots);
}

std::vector<std::pair<std::string, mdb::ColumnType>> ColumnsOf(const CachedTable& table) {
  std::vector<std::pair<std::string, mdb::ColumnType>> out;
  for (const mdb::ColumnDefinition& column : table.table.definition().columns) {
    out.emplace_back(column.name, column.type);
  }
  return out;
}

std::shared_ptr<const FieldList> FieldsOf(const sql::BoundQuery& query) {
  std::vector<FieldBinding> fields;
  fields.reserve(query.fields.size());
  for (const sql::OutputField& f : query.fields) fields.push_back({f.name, f.column});
  return std::make_shared<const FieldList>(std::move(fields));
}

bool SameColumns(const std::vector<std::pair<std::string, mdb::ColumnType>>& kept,
                 const std::vector<mdb::ColumnDefinition>& columns) {
  if (kept.size() != columns.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first != columns[i].name || kept[i].second != columns[i].type) return false;
  }
  return true;
}

}  // namespace

QueryPlans::Planned QueryPlans::Plan(std::string_view sql, const TableOf& table_of) {
  sql::TokenizeInto(sql, tokens_);
  const std::vector<sql::Token>& tokens = tokens_;
  ShapeOf(tokens, shape_);
  auto found = entries_.find(shape_);
  if (found != entries_.end() && found->second.reusable) {
    Entry& entry = found->second;
    std::shared_ptr<CachedTable> table = table_of(entry.query.statement.table);
    if (entry.table.lock() == table &&
        SameColumns(entry.columns, table->table.definition().columns)) {
      std::size_t slot = 0;
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const sql::Token& token = tokens[i];
        if (!IsLiteralToken(token)) continue;
        if (token.kind == sql::TokenKind::kString) {
          Value& literal = entry.slots[slot++]->literal;
          if (auto* text = std::get_if<mdb::Text>(&literal)) {
            text->utf8.assign(token.text);  // keeps the text's storage
          } else {
            literal = mdb::Text{token.text};
          }
        } else {
          // In a statement that parsed, a minus before a number is its sign.
          const bool negative = i > 0 && tokens[i - 1].IsSymbol("-");
          entry.slots[slot++]->literal = sql::NumberLiteral(token.text, negative);
        }
      }
      sql::CollectRequiredTerms(entry.query);
      return {std::move(table), &entry.query, entry.fields};
    }
  }

  sql::SelectStatement statement = sql::ParseSelect(sql);
  std::shared_ptr<CachedTable> table = table_of(statement.table);
  Entry entry;
  entry.query = sql::Bind(std::move(statement), table->table.definition().columns);
  entry.table = table;
  entry.columns = ColumnsOf(*table);
  entry.fields = FieldsOf(entry.query);
  if (entry.query.statement.where) CollectSlots(*entry.query.statement.where, entry.slots);
  std::size_t literals = 0;
  for (const sql::Token& token : tokens) literals += IsLiteralToken(token) ? 1 : 0;
  entry.reusable = entry.slots.size() == literals;
  if (entries_.size() >= kMaxEntries) entries_.clear();
  Entry& kept = entries_.insert_or_assign(shape_, std::move(entry)).first->second;
  return {std::move(table), &kept.query, kept.fields};
}

}  // namespace jet
