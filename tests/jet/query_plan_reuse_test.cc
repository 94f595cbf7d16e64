// Statements that differ only in their literals reuse one bound plan. Every
// answer must be the one a fresh engine gives for the same statement, and a
// plan must not outlive a change of the table it was bound to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/engine.h"
#include "platform/error.h"
#include "support/small_db.h"

namespace {

using mdb::ColumnType;

class QueryPlanReuseTest : public ::testing::Test {
 protected:
  QueryPlanReuseTest() {
    db.AddTable(
        {"P",
         {jettest::Column("ID", ColumnType::kLong), jettest::Column("t", ColumnType::kText, 10),
          jettest::Column("n", ColumnType::kLong), jettest::Column("d", ColumnType::kDouble)},
         {}},
        {{std::int32_t{1}, mdb::Text{"a"}, std::int32_t{5}, 1.5},
         {std::int32_t{2}, mdb::Text{"B"}, std::int32_t{-5}, -1.5},
         {std::int32_t{3}, mdb::Text{"b"}, std::int32_t{0}, 2.0},
         {std::int32_t{4}, mdb::Null{}, mdb::Null{}, mdb::Null{}},
         {std::int32_t{5}, mdb::Text{"it's"}, std::int32_t{5}, 0.5}});
  }

  // The IDs of the answer, or the error number as a single negative entry.
  static std::vector<std::int32_t> Answer(jet::Database& database, const std::string& sql) {
    std::vector<std::int32_t> ids;
    try {
      jet::Recordset rs = database.OpenRecordset(sql);
      while (!rs.EndOfFile()) {
        ids.push_back(std::get<std::int32_t>(rs.Fields("ID").GetValue()));
        rs.MoveNext();
      }
    } catch (const platform::Failure& failure) {
      ids = {-failure.number()};
    }
    return ids;
  }

  std::vector<std::int32_t> Fresh(const std::string& sql) {
    jet::Engine fresh{db.env};
    jet::Database database = fresh.OpenDatabase(jettest::SmallDb::kPath);
    return Answer(database, sql);
  }

  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(QueryPlanReuseTest, SameShapeWithOtherLiteralsAnswersAsFresh) {
  // Runs of one shape with literals of other values, signs and number kinds
  // (Long, Double, a whole number beyond a Long), and quotes in texts.
  const std::vector<std::string> statements = {
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\"",
      "SELECT P.ID FROM P WHERE P.n = -5 AND P.t = \"b\"",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"it's\"",
      "SELECT P.ID FROM P WHERE P.n = 0.0 AND P.t = \"B\"",
      "SELECT P.ID FROM P WHERE P.n = 3000000000 AND P.t = \"a\"",
      "SELECT P.ID FROM P WHERE P.n = +5 AND P.t = 'a'",
      "SELECT P.ID FROM P WHERE P.d >= 1.5 OR P.t = \"it\"\"s\"",
      "SELECT P.ID FROM P WHERE P.d >= -2 OR P.t = \"x\"",
      "SELECT P.ID FROM P WHERE P.d >= 1e0 OR P.t = \"\"",
      "SELECT P.ID FROM P WHERE P.t = \"b\" ORDER BY P.ID DESC",
      "SELECT P.ID FROM P WHERE P.t = \"a\" ORDER BY P.ID DESC",
      "SELECT P.ID FROM P WHERE P.t = 5",
      "SELECT P.ID FROM P WHERE P.t = 6",
      "SELECT P.ID FROM P WHERE P.n = TRUE AND P.d <> 2",
      "SELECT P.ID FROM P WHERE P.n = NULL AND P.d <> 2",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.d <> 1.5",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.d <> 0.5",
      // Bracketed names and unclosed texts between plain ones: the working
      // tokens of one statement must leave nothing in the next one's.
      "SELECT [P].[ID] FROM [P] WHERE [P].[t] = \"a\"",
      "SELECT P.ID FROM P WHERE P.t = \"a",
      "SELECT P.ID FROM P WHERE P.t = \"b\"",
      "SELECT P.ID FROM P WHERE [P].t = \"b\"",
      // Each the one before with text changed from a literal on: the walk
      // for the shape starts again there, and must end as a whole walk does.
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\"",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\"\"b\"",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = 'a'",
      "SELECT P.ID FROM P WHERE P.n = 5e0 AND P.t = 'a'",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\" OR P.n = -5",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\" OR P.n = -5 ",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\" OR P.n = 5",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"\x01\"",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\"\x01",
      "SELECT P.ID FROM P WHERE P.n = 5 AND P.t = \"a\"",
  };
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& sql : statements) {
      EXPECT_EQ(Answer(database, sql), Fresh(sql)) << sql;
    }
  }
}

TEST_F(QueryPlanReuseTest, ChangedTableIsBoundAgain) {
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  const std::string by_n = "SELECT P.ID FROM P WHERE P.n = 5";
  EXPECT_EQ(Answer(database, by_n), (std::vector<std::int32_t>{1, 5}));

  // A renamed column: the name is a parameter now.
  database.tabledefs().Item("P").fields().Item("n").SetName("m");
  EXPECT_EQ(Answer(database, "SELECT P.ID FROM P WHERE P.n = 6"),
            (std::vector<std::int32_t>{-platform::err::kTooFewParameters}));

  // The table made again with n as text: comparing it with a number is refused.
  database.tabledefs().Delete("P");
  jet::TableDef def = database.CreateTableDef("P");
  def.fields().Append(def.CreateField("ID", jet::dao_type::kLong, 0));
  def.fields().Append(def.CreateField("n", jet::dao_type::kText, 10));
  database.tabledefs().Append(std::move(def));
  EXPECT_EQ(Answer(database, "SELECT P.ID FROM P WHERE P.n = 7"),
            (std::vector<std::int32_t>{-platform::err::kTypeMismatchInCriteria}));
  EXPECT_EQ(Answer(database, "SELECT P.ID FROM P WHERE P.n = \"7\""), std::vector<std::int32_t>{});
}

}  // namespace
