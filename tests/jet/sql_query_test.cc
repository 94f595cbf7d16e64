// SELECT texts read, bound and run on rows held in memory: which rows match,
// in which order, with which fields, and the DAO numbers of refused texts.
// Every query runs twice, through the equality lookup and by a full scan,
// and both must give the same rows.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "jet/dao_types.h"
#include "jet/query_runner.h"
#include "jet/sql_binder.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"
#include "jet/table_snapshot.h"
#include "platform/error.h"
#include "support/failure_matchers.h"
#include "support/test_names.h"

namespace {

using mdb::ColumnType;

// Sets only the name and type; every other member keeps the value a default-constructed definition
// gives it.
mdb::ColumnDefinition Column(std::string name, ColumnType type) {
  mdb::ColumnDefinition c;
  c.name = std::move(name);
  c.type = type;
  return c;
}

// A preset-like table. Rows are addressed so that stored order is by ID.
const std::vector<mdb::ColumnDefinition>& Columns() {
  // Built once on first call, so the returned reference stays valid across all tests. Index 0 is
  // ID, which Ids() reads as std::int32_t, and the positions 0 to 6 are the column numbers
  // QueryFields expects.
  static const std::vector<mdb::ColumnDefinition> columns = {
      Column("ID", ColumnType::kLong),       Column("machine_type", ColumnType::kText),
      Column("Var_Name", ColumnType::kText), Column("offset_or_bitno", ColumnType::kInteger),
      Column("Flag", ColumnType::kBoolean),  Column("amount", ColumnType::kDouble),
      Column("my text", ColumnType::kMemo),
  };
  return columns;
}

// Wraps a literal as a text Value so the row table below stays short.
mdb::Value T(const char* s) {
  return mdb::Text{s};
}

std::map<mdb::RowPointer, mdb::Row> Rows() {
  const mdb::Value null = mdb::Null{};
  // The rows mix letter cases (M1 and m1), a Null and an empty machine_type, a Null number, Null
  // amount and memo, and quotes in Var_Name, so that each matching rule in the cases below has a
  // row that passes and one that fails.
  std::vector<mdb::Row> rows = {
      {std::int32_t{1}, T("M1"), T("Speed"), std::int16_t{1}, true, 1.5, mdb::Memo{"a"}},
      {std::int32_t{2}, T("m1"), T("speed"), std::int16_t{2}, false, 2.0, mdb::Memo{""}},
      {std::int32_t{3}, T("M2"), T("Speed"), std::int16_t{1}, false, null, null},
      {std::int32_t{4}, null, T("Temp"), std::int16_t{3}, true, -4.0, mdb::Memo{"x"}},
      {std::int32_t{5}, T("M1"), T("Temp"), std::int16_t{1}, false, 2.0, mdb::Memo{"b"}},
      {std::int32_t{6}, T(""), T("O'Hara \"x\""), null, false, 0.0, mdb::Memo{"c"}},
  };
  std::map<mdb::RowPointer, mdb::Row> out;
  // Index i goes to page 10 + i / 2, slot i % 2; for example ID 4 (i = 3) sits at page 11, slot 1,
  // and ID 6 (i = 5) at page 12, slot 1.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Two rows a page, so that addresses differ in page and row number.
    out.emplace(
        mdb::RowPointer{static_cast<std::uint32_t>(10 + i / 2), static_cast<std::uint16_t>(i % 2)},
        rows[i]);
  }
  return out;
}

// Maps each found address back to its row's ID through the snapshot, keeping the order of found,
// so a result can be compared with the IDs a case lists.
std::vector<std::int32_t> Ids(const std::vector<mdb::RowPointer>& found,
                              const jet::TableSnapshot& snapshot) {
  std::vector<std::int32_t> ids;
  for (mdb::RowPointer at : found) ids.push_back(std::get<std::int32_t>(snapshot.Find(at)->Get(0)));
  return ids;
}

// One query text and the IDs its result must hold; an empty list means no row may match.
struct MatchCase {
  const char* sql;
  std::vector<std::int32_t> ids;  // in result order
};

// Lets gtest show a failing parameter as its SQL text.
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.sql;
}

class QueryMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Binds once and runs the same bound query three ways. The scan result is compared as row
// addresses, not IDs, so the lookup and the scan must agree on order as well as on membership.
TEST_P(QueryMatchTest, LookupAndScanFindTheRowsInOrder) {
  jet::TableSnapshot snapshot(Rows());
  // Names are resolved against Columns(), so a column the table lacks is refused at binding and
  // never reaches the runner.
  jet::sql::BoundQuery query = jet::sql::Bind(jet::sql::ParseSelect(GetParam().sql), Columns());
  std::vector<mdb::RowPointer> by_lookup = jet::RunQuery(query, snapshot);
  EXPECT_EQ(Ids(by_lookup, snapshot), GetParam().ids);
  EXPECT_EQ(jet::RunQueryByScan(query, snapshot), by_lookup);
  // The lookup once built answers again the same.
  EXPECT_EQ(jet::RunQuery(query, snapshot), by_lookup);
}

// Worked orders: "< M2" ignores case, so M1, m1, M1 and the empty text fall below it, and the Null
// in row 4 drops out, giving 1, 2, 5, 6. "ORDER BY machine_type, ID DESC" puts Null (4) first,
// then the empty text (6), then the M1/m1 group by descending ID (5, 2, 1), then M2 (3). "amount
// ASC" gives Null (3), -4 (4), 0 (6), 1.5 (1), then the tie at 2.0 in stored order (2, 5).
INSTANTIATE_TEST_SUITE_P(
    Conditions, QueryMatchTest,
    ::testing::Values(
        MatchCase{"SELECT T.* FROM T", {1, 2, 3, 4, 5, 6}},
        MatchCase{"select * from t;", {1, 2, 3, 4, 5, 6}},
        // Text compares without regard to letter case; Null matches nothing.
        MatchCase{"SELECT T.* From T WHERE (((T.machine_type)=\"m1\"))", {1, 2, 5}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type <> \"M1\"", {3, 6}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type = \"\"", {6}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type = \"M\"", {}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type < \"M2\"", {1, 2, 5, 6}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type >= \"m2\"", {3}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type IS NULL", {4}},
        MatchCase{"SELECT T.* FROM T WHERE T.offset_or_bitno Is Not Null", {1, 2, 3, 4, 5}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type = Null", {}},
        // Numbers compare by value whatever their type.
        MatchCase{"SELECT T.* FROM T WHERE T.amount = 2", {2, 5}},
        MatchCase{"SELECT T.* FROM T WHERE T.offset_or_bitno = 1.0", {1, 3, 5}},
        MatchCase{"SELECT T.* FROM T WHERE T.amount < -3.5", {4}},
        MatchCase{"SELECT T.* FROM T WHERE T.amount <= 1.5 AND T.amount > -1E1", {1, 4, 6}},
        MatchCase{"SELECT T.* FROM T WHERE T.Flag = True", {1, 4}},
        MatchCase{"SELECT T.* FROM T WHERE T.Flag = -1", {1, 4}},
        MatchCase{"SELECT T.* FROM T WHERE T.Flag", {1, 4}},
        MatchCase{"SELECT T.* FROM T WHERE NOT T.Flag AND T.ID > 2", {3, 5, 6}},
        // AND binds before OR; parentheses nest to any depth.
        MatchCase{"SELECT T.* FROM T WHERE T.ID = 1 OR T.ID = 3 AND T.machine_type = \"m2\"",
                  {1, 3}},
        MatchCase{"SELECT T.* FROM T WHERE (T.ID = 1 OR T.ID = 3) AND T.machine_type = \"m1\"",
                  {1}},
        MatchCase{"SELECT T.* FROM T WHERE ((((T.ID)=5)) OR (((T.ID)=2)))", {2, 5}},
        // Several equalities, a repeated column, and one combined with a range.
        MatchCase{"SELECT T.* FROM T WHERE (((T.machine_type)=\"M1\") AND ((T.Var_Name)=\"TEMP\")"
                  "  AND ((T.offset_or_bitno)=1));",
                  {5}},
        MatchCase{"SELECT T.* FROM T WHERE T.ID = 1 AND T.ID = 2", {}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type = \"M1\" AND T.amount >= 2", {2, 5}},
        MatchCase{"SELECT T.* FROM T WHERE 1 = T.offset_or_bitno AND \"speed\" = T.var_name",
                  {1, 3}},
        // Quotes inside literals: doubled quotes and the other kind of quote.
        MatchCase{"SELECT T.* FROM T WHERE T.Var_Name = \"O'Hara \"\"x\"\"\"", {6}},
        MatchCase{"SELECT T.* FROM T WHERE T.Var_Name = 'O''Hara \"x\"'", {6}},
        // Bracketed names, names in any letter case, memo columns.
        MatchCase{"SELECT [t].[MY TEXT] FROM [T] WHERE [T].[my text] = \"B\"", {5}},
        MatchCase{"SELECT Q.ID FROM T AS Q WHERE Q.ID = 4", {4}},
        // ORDER BY: ascending by default, Null first, ties keep stored order.
        MatchCase{"SELECT T.* FROM T ORDER BY T.ID DESC", {6, 5, 4, 3, 2, 1}},
        MatchCase{"SELECT T.* FROM T ORDER BY T.machine_type, T.ID DESC;", {4, 6, 5, 2, 1, 3}},
        MatchCase{"SELECT T.* FROM T ORDER BY T.amount ASC", {3, 4, 6, 1, 2, 5}},
        MatchCase{"SELECT T.* FROM T WHERE T.machine_type = \"m1\" ORDER BY T.Var_Name DESC",
                  {5, 1, 2}}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.sql); });

// Each bound field carries a display name and a column position into Columns(). Both lists are
// compared in select-list order.
TEST(QueryFields, SelectListGivesTheFieldsInOrder) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
    std::vector<std::size_t> columns;
  };
  // In the second case, var_name binds to column 2 but keeps the table's spelling Var_Name. "t.ID
  // AS Key" is column 0 named Key, and ID appears three times, always as column 0.
  const Case cases[] = {
      {"SELECT T.* FROM T",
       {"ID", "machine_type", "Var_Name", "offset_or_bitno", "Flag", "amount", "my text"},
       {0, 1, 2, 3, 4, 5, 6}},
      // A column keeps the name the table spells; AS renames; one column may
      // stand twice.
      {"SELECT T.var_name, ID, t.ID AS Key, [T].[My Text], T.id FROM T",
       {"Var_Name", "ID", "Key", "my text", "ID"},
       {2, 0, 0, 6, 0}},
      // A reserved word after the qualifier's dot is a column name.
      {"SELECT T.amount, T.[Flag] FROM T WHERE T.amount > 0", {"amount", "Flag"}, {5, 4}},
  };
  // Every case shares one test name, so each expectation streams the SQL to show which case
  // failed.
  for (const Case& c : cases) {
    jet::sql::BoundQuery query = jet::sql::Bind(jet::sql::ParseSelect(c.sql), Columns());
    std::vector<std::string> names;
    std::vector<std::size_t> columns;
    for (const auto& f : query.fields) {
      names.push_back(f.name);
      columns.push_back(f.column);
    }
    EXPECT_EQ(names, c.names) << c.sql;
    EXPECT_EQ(columns, c.columns) << c.sql;
  }
}

// Uses its own table whose column names, Order and text, are SQL words. Both select-list entries
// must bind to columns 0 and 1, even though ORDER also begins the ORDER BY clause of the same
// text.
TEST(QueryFields, ReservedWordAfterQualifierIsAColumn) {
  std::vector<mdb::ColumnDefinition> columns = {Column("Order", ColumnType::kLong),
                                                Column("text", ColumnType::kText)};
  jet::sql::BoundQuery query = jet::sql::Bind(
      jet::sql::ParseSelect("SELECT P.order, P.text FROM P ORDER BY P.Order"), columns);
  // ASSERT stops the test before fields[0] and fields[1] are read when fewer fields were bound.
  ASSERT_EQ(query.fields.size(), 2u);
  EXPECT_EQ(query.fields[0].column, 0u);
  EXPECT_EQ(query.fields[1].column, 1u);
}

// One refused text, the number its failure must carry, and a piece its description must contain.
struct ErrorCase {
  const char* sql;
  std::int32_t number;
  const char* in_description;  // a part of the description, or ""
};

// Lets gtest show a failing parameter as its SQL text.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.sql;
}

class QueryErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The parse and the bind sit in one lambda, so a refusal from either step counts. When
// in_description is empty, HasSubstr accepts any description and only the number and the
// "DAO.Database" source are checked.
TEST_P(QueryErrorTest, RefusedWithDaoNumber) {
  const ErrorCase& c = GetParam();
  EXPECT_THAT([&] { jet::sql::Bind(jet::sql::ParseSelect(c.sql), Columns()); },
              testsupport::ThrowsFailureFrom(c.number, "DAO.Database",
                                             ::testing::HasSubstr(c.in_description)))
      << c.sql;
}

// Unknown names are counted as parameters, and each distinct name counts once. In "SELECT T.a ...
// T.b = 1 AND T.b = 2 ORDER BY c" the unknown names are a, b and c, so 3 is expected, although b
// appears twice.
INSTANTIATE_TEST_SUITE_P(
    Refusals, QueryErrorTest,
    ::testing::Values(
        // A quote inside the value ends the literal early.
        ErrorCase{"SELECT T.* From T WHERE (((T.Var_Name)=\"a\"b\"))", 3075,
                  "Syntax error in string in query expression '(((T.Var_Name)=\"a\"b\"))'"},
        ErrorCase{"SELECT T.* From T WHERE (((T.Var_Name)=\"a\" b\"))", 3075, "string"},
        ErrorCase{"SELECT T.* From T WHERE (((T.Var_Name)=\"M1\"X\"\"))", 3075, "missing operator"},
        // An empty number leaves the comparison without its right side.
        ErrorCase{"SELECT T.* FROM T  WHERE (((T.machine_type)=\"M1\") AND "
                  "((T.offset_or_bitno)=));",
                  3075, "(((T.machine_type)=\"M1\") AND ((T.offset_or_bitno)=))'"},
        ErrorCase{"SELECT T.* FROM T WHERE (T.ID = 1", 3075, "missing operator"},
        ErrorCase{"SELECT T.* FROM T WHERE T.ID = 1)", 3075, ""},
        ErrorCase{"SELECT T.* FROM T WHERE T.ID = 1 = 2", 3075, ""},
        ErrorCase{"SELECT T.* FROM T WHERE", 3075, ""},
        ErrorCase{"SELECT T.* FROM T WHERE T.ID IS 5", 3075, ""},
        ErrorCase{"SELECT FROM T", 3141, ""}, ErrorCase{"SELECT T.ID, FROM T", 3141, ""},
        ErrorCase{"SELECT T.ID T", 3141, ""}, ErrorCase{"SELECT T.ID, T. From T", 3141, ""},
        ErrorCase{"SELECT T.* FROM", 3131, ""}, ErrorCase{"SELECT T.* FROM T, U", 3131, ""},
        ErrorCase{"SELECT T.* FROM T ORDER T.ID", 3138, ""},
        ErrorCase{"SELECT T.* FROM T ORDER BY", 3138, ""},
        ErrorCase{"SELECT T.* FROM T ORDER BY T.ID WHERE T.ID = 1", 3138, ""},
        ErrorCase{"SELECT T.* FROM T; SELECT", 3142, ""}, ErrorCase{"DELETE T.* FROM T", 3129, ""},
        // Names that are no column of the table are parameters.
        ErrorCase{"SELECT T.* FROM T WHERE T.nosuch = 1", 3061, "Too few parameters. Expected 1."},
        ErrorCase{"SELECT T.category_id, T.ID FROM T", 3061, "Expected 1."},
        ErrorCase{"SELECT U.ID FROM T", 3061, "Expected 1."},
        ErrorCase{"SELECT T.a FROM T WHERE T.b = 1 AND T.b = 2 ORDER BY c", 3061, "Expected 3."},
        ErrorCase{"SELECT X.* FROM T", 3070, ""},
        // Text set against a number is a type mismatch.
        ErrorCase{"SELECT T.* FROM T WHERE T.machine_type = 1", 3464, "mismatch"},
        ErrorCase{"SELECT T.* FROM T WHERE T.ID = \"1\"", 3464, ""},
        ErrorCase{"SELECT T.* FROM T WHERE T.machine_type", 3464, ""},
        ErrorCase{"SELECT T.* FROM T WHERE T.ID = 1 AND T.var_name", 3464, ""}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.sql); });

// The keyword must start the text after any blanks or tabs, in any letter case, and stand as a
// whole word. "Selection" does not qualify, a bracketed [SELECT] is a name, and empty text is not
// a query.
TEST(IsSelectStatement, TellsQueriesFromTableNames) {
  EXPECT_TRUE(jet::sql::IsSelectStatement("SELECT PRESET_DEFS.* From PRESET_DEFS"));
  EXPECT_TRUE(jet::sql::IsSelectStatement("  select\t* from x"));
  EXPECT_FALSE(jet::sql::IsSelectStatement("PRESET_DEFS"));
  EXPECT_FALSE(jet::sql::IsSelectStatement("Selection"));
  EXPECT_FALSE(jet::sql::IsSelectStatement("[SELECT]"));
  EXPECT_FALSE(jet::sql::IsSelectStatement(""));
}

TEST(FirstToken, IsTheFirstOfAllTokens) {
  // The inputs cover empty and blank text, a bracketed name with a space, an unclosed bracket or
  // quote, a doubled quote, numbers with an exponent or a leading dot, operators alone or with an
  // operand, identifiers with unusual characters, and a leading non-ASCII byte.
  for (const char* sql : {"", "   ", " SELECT x", "[SEL ECT] y", "[open", "'it''s' x", "\"open",
                          "12.5e3 x", ".5", "<> 1", "<", "_a$1 b", "\xC3\xA4rger x", "\t\n(x)"}) {
    const jet::sql::Token first = jet::sql::FirstToken(sql);
    // front() is also called for the empty and blank inputs, so Tokenize must return at least one
    // token for them.
    const jet::sql::Token expected = jet::sql::Tokenize(sql).front();
    EXPECT_EQ(first.kind, expected.kind) << sql;
    EXPECT_EQ(first.text, expected.text) << sql;
    EXPECT_EQ(first.bracketed, expected.bracketed) << sql;
    EXPECT_EQ(first.offset, expected.offset) << sql;
    EXPECT_EQ(first.length, expected.length) << sql;
  }
}

// Conditions nested as deep as the reader allows are read and run; deeper
// ones (parentheses, NOT chains, operator chains that grow the tree) are
// refused as too complex instead of exhausting the stack.
struct NestingCase {
  // Label used in printed parameters and in the test name.
  const char* what;
  std::string where;
  // Whether the reader must accept the condition; when false, ParseSelect must throw.
  bool accepted;
};

void PrintTo(const NestingCase& c, std::ostream* os) {
  *os << c.what;
}

// Reserving first avoids repeated regrowth for the largest case: 100000 copies of the 13-character
// " AND T.ID = 1" make 1300000 bytes.
std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

class QueryNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(QueryNestingTest, DeepConditionsRunOrAreRefusedAsTooComplex) {
  const NestingCase& c = GetParam();
  const std::string sql = "SELECT T.* FROM T WHERE " + c.where;
  // Refused cases call only ParseSelect, so the depth limit must be enforced while reading, before
  // any binding. The failure must be 3360 and say "too complex", not report a syntax error, even
  // for 5000 unclosed parentheses.
  if (!c.accepted) {
    EXPECT_THAT(
        [&] { jet::sql::ParseSelect(sql); },
        testsupport::ThrowsFailureFrom(3360, "DAO.Database", ::testing::HasSubstr("too complex")));
    return;
  }
  jet::TableSnapshot snapshot(Rows());
  jet::sql::BoundQuery query = jet::sql::Bind(jet::sql::ParseSelect(sql), Columns());
  // Each accepted condition selects only ID 1. For example, 254 NOTs form an even count that
  // cancels out, and ORing copies of "T.ID = 1" adds no rows.
  EXPECT_EQ(Ids(jet::RunQueryByScan(query, snapshot), snapshot), std::vector<std::int32_t>{1});
}

// The comparison is two levels (the operator over its operands); the reader
// allows 256.
const std::string kIdIsOne = "T.ID = 1";

// Following the comment above, 254 NOTs plus the two-level comparison reach the allowed 256
// levels, while 255 NOTs need 257 and are refused. The OR and AND chains show the same cut at 254
// and 255.
INSTANTIATE_TEST_SUITE_P(
    Depths, QueryNestingTest,
    ::testing::Values(
        NestingCase{"256 parentheses", Repeated("(", 256) + kIdIsOne + Repeated(")", 256), true},
        NestingCase{"257 parentheses", Repeated("(", 257) + kIdIsOne + Repeated(")", 257), false},
        NestingCase{"5000 parentheses", Repeated("(", 5000) + kIdIsOne + Repeated(")", 5000),
                    false},
        NestingCase{"5000 unclosed parentheses", Repeated("(", 5000), false},
        NestingCase{"254 NOTs", Repeated("NOT ", 254) + kIdIsOne, true},
        NestingCase{"255 NOTs", Repeated("NOT ", 255) + kIdIsOne, false},
        NestingCase{"20000 NOTs", Repeated("NOT ", 20000) + kIdIsOne, false},
        NestingCase{"254 ORs", kIdIsOne + Repeated(" OR T.ID = 1", 254), true},
        NestingCase{"255 ANDs", kIdIsOne + Repeated(" AND T.ID = 1", 255), false},
        NestingCase{"100000 ANDs", kIdIsOne + Repeated(" AND T.ID = 1", 100000), false},
        NestingCase{"128 NOTs in parentheses",
                    Repeated("(NOT ", 128) + kIdIsOne + Repeated(")", 128), true},
        NestingCase{"129 NOTs in parentheses",
                    Repeated("(NOT ", 129) + kIdIsOne + Repeated(")", 129), false}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.what); });

}  // namespace
