#include "jet/query_plans.h"

#include <cstring>
#include <variant>

#include "jet/cached_table.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"

namespace jet {
namespace {

// Programs run a handful of statement shapes; this bounds the memory of one
// that builds ever new ones.
constexpr std::size_t kMaxEntries = 64;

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

// Puts the values of the statement's literals into the kept plan's literal
// nodes, keeping the storage of their texts.
void QueryPlans::FillSlots(std::string_view sql, Entry& entry) {
  for (std::size_t i = 0; i < literals_.size(); ++i) {
    const sql::LiteralSpan& span = literals_[i];
    Value& literal = entry.slots[i]->literal;
    if (span.kind == sql::TokenKind::kString) {
      if (!std::holds_alternative<mdb::Text>(literal)) literal = mdb::Text{};
      sql::AssignLiteralText(sql, span, std::get<mdb::Text>(literal).utf8);
    } else {
      sql::AssignLiteralText(sql, span, number_text_);
      // In a statement that parsed, a minus before a number is its sign.
      literal = sql::NumberLiteral(number_text_, span.after_minus);
    }
  }
  sql::CollectRequiredTerms(entry.query);
}

// Programs send one statement after another that differ only from a literal
// on: the walk for the shape starts again at the last literal of the
// previous statement whose text up to its first character is the same.
bool QueryPlans::Shape(std::string_view sql) {
  const bool previous_shaped = shaped_;
  std::size_t from = literals_.size();
  if (previous_shaped) {
    for (std::size_t k = 0; k < literals_.size(); ++k) {
      const std::size_t through = literals_[k].token_offset + 1;
      if (through > sql.size() || through > last_sql_.size() ||
          std::memcmp(sql.data(), last_sql_.data(), through) != 0) {
        break;
      }
      from = k;
    }
  }
  last_sql_.assign(sql);
  if (previous_shaped && from < literals_.size()) {
    shaped_ = sql::ShapeWithoutLiteralsFrom(sql, from, shape_, literals_);
  } else {
    shaped_ = sql::ShapeWithoutLiterals(sql, shape_, literals_);
  }
  return shaped_;
}

QueryPlans::Planned QueryPlans::Plan(std::string_view sql, const TableOf& table_of) {
  const bool shaped = Shape(sql);
  if (shaped) {
    auto found = entries_.find(shape_);
    if (found != entries_.end() && found->second.reusable) {
      Entry& entry = found->second;
      std::shared_ptr<CachedTable> table = table_of(entry.query.statement.table);
      if (entry.table.lock() == table &&
          SameColumns(entry.columns, table->table.definition().columns)) {
        FillSlots(sql, entry);
        return {std::move(table), &entry.query, entry.fields};
      }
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
  entry.reusable = shaped && entry.slots.size() == literals_.size();
  Entry* kept = &unshaped_;
  if (shaped) {
    if (entries_.size() >= kMaxEntries) entries_.clear();
    kept = &entries_.insert_or_assign(shape_, std::move(entry)).first->second;
  } else {
    unshaped_ = std::move(entry);
  }
  return {std::move(table), &kept->query, kept->fields};
}

}  // namespace jet
