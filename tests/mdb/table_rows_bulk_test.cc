// Many rows through an indexed table: 10,000 inserts, a third deleted, the
// rest updated so that rows grow and move. After each step the consistency
// check finds nothing new, and both the engine and mdbtools read exactly
// the expected rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"

namespace {

constexpr int kRows = 10000;

struct Sample {
  std::string file;
};

class RowWriteBulk : public ::testing::TestWithParam<std::string> {
 protected:
  // The table's rows as the engine reads them (fresh connection) against
  // the model, by address; then the check and mdbtools.
  void ExpectTableIs(const std::map<mdb::RowPointer, mdb::Row>& model, const std::string& step) {
    SCOPED_TRACE(step);
    mdb::Database db = copy_->Open(mdb::Access::kRead);
    mdb::Table table = db.OpenTable("Table1");
    std::map<mdb::RowPointer, mdb::Row> read;
    table.Scan([&](mdb::RowPointer at, mdb::Row&& row) { read.emplace(at, std::move(row)); });
    EXPECT_EQ(read.size(), model.size());
    EXPECT_TRUE(read == model) << "the engine reads other rows than were written";
    EXPECT_EQ(table.definition().row_count, model.size());
    EXPECT_EQ(mdbtest::NewFindings(db, findings_), "");
    std::vector<mdb::Row> expected;
    for (const auto& [at, row] : model) expected.push_back(row);
    if (auto why =
            mdbtest::CompareWithMdbExport(copy_->Bytes(), "Table1", expected, table.definition())) {
      EXPECT_EQ(*why, "");
    }
  }

  std::optional<mdbtest::WritableCopy> copy_;
  std::set<std::string> findings_;
};

mdb::Row MakeRow(int id, std::string data) {
  // id, otherfk1, otherfk2 (foreign keys, left Null), data, otherfk3
  return {std::int32_t{id}, mdb::Null{}, mdb::Null{}, mdb::Text{std::move(data)},
          std::int32_t{id % 97}};
}

TEST_P(RowWriteBulk, InsertDeleteAndGrowTenThousandRows) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  copy_.emplace(GetParam());
  mdb::Database db = copy_->Open();
  findings_ = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable("Table1");
  ASSERT_EQ(table.definition().columns.size(), 5u);
  std::map<mdb::RowPointer, mdb::Row> model;
  table.Scan([&](mdb::RowPointer at, mdb::Row&& row) { model.emplace(at, std::move(row)); });
  const std::size_t sample_rows = model.size();

  for (int i = 0; i < kRows; ++i) {
    mdb::Row row = MakeRow(1000 + i, "r" + std::to_string(i));
    mdb::RowPointer at = table.Insert(row);
    ASSERT_TRUE(model.emplace(at, row).second) << "address given twice";
  }
  ExpectTableIs(model, "inserted");

  std::vector<mdb::RowPointer> ours;
  for (const auto& [at, row] : model)
    if (std::get<std::int32_t>(row[0]) >= 1000) ours.push_back(at);
  for (std::size_t k = 0; k < ours.size(); k += 3) {
    table.Delete(ours[k]);
    model.erase(ours[k]);
  }
  ExpectTableIs(model, "a third deleted");

  for (auto& [at, row] : model) {
    const int id = std::get<std::int32_t>(row[0]);
    if (id < 1000) continue;
    mdb::Row grown = MakeRow(id, std::string(30 + id % 20, static_cast<char>('a' + id % 26)));
    table.Update(at, grown);
    row = grown;
  }
  ExpectTableIs(model, "the rest grown");
  EXPECT_GT(mdbtest::MovedRows(db, "Table1"), 100u) << "too few rows moved: the test is too weak";
  EXPECT_EQ(model.size(), sample_rows + kRows - (kRows + 2) / 3);
}

INSTANTIATE_TEST_SUITE_P(Samples, RowWriteBulk,
                         ::testing::Values("indexTestV2000.mdb", "indexTestV1997.mdb"),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace

namespace {

// A table whose definition names no free-space map still fills its newest
// page before it takes another.
TEST(RowWriteBulk, WithoutAFreeSpaceMapRowsShareThePages) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("indexTestV2000.mdb");
  {
    std::string bytes = copy.Bytes();
    mdb::Database db = copy.Open(mdb::Access::kRead);
    const mdb::TableDefinition def = db.OpenTable("Table1").definition();
    const std::size_t at =
        std::size_t{def.page} * db.format().page_size + db.format().tdef_free_pages;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, '\0');
    copy.env.PutFile(mdbtest::WritableCopy::kPath, bytes);
  }
  mdb::Database db = copy.Open();
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable("Table1");
  ASSERT_EQ(table.definition().free_space_pages, mdb::RowPointer{});
  const std::uint32_t pages_before = db.pager().page_count();
  for (int i = 0; i < 500; ++i) table.Insert(MakeRow(5000 + i, "row " + std::to_string(i)));
  // 500 rows of about 30 bytes: a handful of data pages (and index pages).
  EXPECT_LT(db.pager().page_count() - pages_before, 15u);
  EXPECT_EQ(table.ReadAll().size(), table.definition().row_count);
  EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
}

}  // namespace
