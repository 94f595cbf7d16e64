// Queries answered from the kept rows and lookups give exactly the rows a
// full scan of the file gives, while rows are added and edited between the
// queries (the lookups must follow every change, Null values included). The
// table starts empty, so its rows are kept from the first one added on.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "mdb/text/letter_case.h"
#include "support/small_db.h"

namespace {

using mdb::ColumnType;

const char* const kMachines[] = {"M1", "m1", "M2", nullptr};  // nullptr: Null
const char* const kNames[] = {"a", "A", "b", "c", nullptr};
const int kOffsets[] = {0, 1, 2, -1};  // -1: Null

mdb::Value NameValue(const char* name) {
  return name ? mdb::Value{mdb::Text{name}} : mdb::Value{mdb::Null{}};
}
mdb::Value OffsetValue(int offset) {
  return offset < 0 ? mdb::Value{mdb::Null{}} : mdb::Value{std::int32_t{offset}};
}

bool TextEquals(const mdb::Value& stored, const char* wanted) {
  const auto* text = std::get_if<mdb::Text>(&stored);
  return text && mdb::SameLetters(text->utf8, wanted);
}

class LookupConsistencyTest : public ::testing::Test {
 protected:
  LookupConsistencyTest() {
    db.AddTable(
        {"P",
         {jettest::Column("ID", ColumnType::kLong), jettest::Column("mt", ColumnType::kText, 10),
          jettest::Column("vn", ColumnType::kText, 10), jettest::Column("off", ColumnType::kLong)},
         {}});
  }

  std::vector<std::int32_t> Query(jet::Database& database, const std::string& sql) {
    jet::Recordset rs = database.OpenRecordset(sql);
    std::vector<std::int32_t> ids;
    if (rs.RecordCount() == 0) return ids;
    rs.MoveFirst();
    while (!rs.EndOfFile()) {
      ids.push_back(std::get<std::int32_t>(rs.Fields("ID").GetValue()));
      rs.MoveNext();
    }
    return ids;
  }

  // The IDs, in stored order, of the file's rows that pass `keep`.
  template <typename Keep>
  std::vector<std::int32_t> Scan(Keep keep) {
    std::vector<std::int32_t> ids;
    for (const mdb::Row& row : db.Stored("P")) {
      if (keep(row)) ids.push_back(std::get<std::int32_t>(row[0]));
    }
    return ids;
  }

  jettest::SmallDb db;
  jet::Engine engine{db.env};
};

TEST_F(LookupConsistencyTest, QueriesFollowAddsAndEdits) {
  std::mt19937 random(20241212);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  jet::Database database = engine.OpenDatabase(jettest::SmallDb::kPath);
  jet::Recordset table = database.OpenRecordset("P");
  std::int32_t next_id = 1;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 150; ++i) {
      table.AddNew();
      table.Fields("ID").SetValue(next_id++);
      table.Fields("mt").SetValue(NameValue(kMachines[pick(4)]));
      table.Fields("vn").SetValue(NameValue(kNames[pick(5)]));
      table.Fields("off").SetValue(OffsetValue(kOffsets[pick(4)]));
      table.Update();
    }
    // Edit some rows found by a query: new name and offset, Null included.
    const char* from = kNames[pick(4)];
    jet::Recordset edit =
        database.OpenRecordset(std::string("SELECT P.* FROM P WHERE (((P.vn)=\"") + from + "\"))");
    for (int n = 0; n < 20 && !edit.EndOfFile(); ++n) {
      edit.Edit();
      edit.Fields("vn").SetValue(NameValue(kNames[pick(5)]));
      edit.Fields("off").SetValue(OffsetValue(kOffsets[pick(4)]));
      edit.Update();
      edit.MoveNext();
    }
    // A Null machine type is looked for as the empty text, which no row holds.
    for (const char* machine : kMachines) {
      const char* mt = machine ? machine : "";
      for (const char* vn : {"a", "b", "c"}) {
        for (int off : {0, 1, 2}) {
          std::string sql = std::string("SELECT P.ID From P  WHERE (((P.mt)=\"") + mt +
                            "\") AND ((P.vn)=\"" + vn + "\")  AND ((P.off)=" + std::to_string(off) +
                            "));";
          EXPECT_EQ(Query(database, sql), Scan([&](const mdb::Row& row) {
                      return TextEquals(row[1], mt) && TextEquals(row[2], vn) &&
                             row[3] == mdb::Value{std::int32_t{off}};
                    }))
              << sql;
        }
        std::string one = std::string("SELECT P.* FROM P WHERE P.vn = \"") + vn + "\"";
        EXPECT_EQ(Query(database, one),
                  Scan([&](const mdb::Row& row) { return TextEquals(row[2], vn); }))
            << one;
      }
      std::string mixed = std::string("SELECT P.* FROM P WHERE P.mt = \"") + mt +
                          "\" AND (P.off >= 1 OR P.vn IS NULL)";
      EXPECT_EQ(Query(database, mixed), Scan([&](const mdb::Row& row) {
                  const auto* off = std::get_if<std::int32_t>(&row[3]);
                  return TextEquals(row[1], mt) && ((off && *off >= 1) || mdb::IsNull(row[2]));
                }))
          << mixed;
    }
  }
  EXPECT_EQ(table.RecordCount(), next_id - 1);
}

}  // namespace
