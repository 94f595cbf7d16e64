// Changes of an existing table's columns and indexes, on new Jet 3 and Jet 4
// files: the rows keep their values, the consistency check finds nothing,
// mdbtools reads the result, pages given up are reused, and a refused
// change leaves the file byte for byte as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/support/mdbtools_run.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "platform/error.h"
#include "platform/memory_env.h"
#include "support/failure_matchers.h"
#include "support/require_mdbtools.h"
#include "support/shared_data.h"

namespace {

// The database lives at this path inside the test's MemoryEnv.
constexpr const char* kPath = "/schema.mdb";
// Rows the fixture inserts, and the expected length of each column's values before any insert.
constexpr int kRows = 40;

struct Version {
  mdb::JetVersion version;
  const char* name;
};

void PrintTo(const Version& c, std::ostream* os) {
  *os << c.name;
}

// Id is an autonumber primary key; the other columns take text of up to 30, a memo, a double and
// an integer.
mdb::TableDesign PartsDesign() {
  mdb::TableDesign design;
  design.name = "Parts";
  design.columns = {{.name = "Id", .type = mdb::ColumnType::kLong, .autonumber = true},
                    {.name = "Name", .type = mdb::ColumnType::kText, .size = 30},
                    {.name = "Note", .type = mdb::ColumnType::kMemo},
                    {.name = "Weight", .type = mdb::ColumnType::kDouble},
                    {.name = "Group", .type = mdb::ColumnType::kInteger}};
  design.indexes = {{.name = "PrimaryKey", .columns = {{"Id", true}}, .primary = true}};
  return design;
}

// Notes of every tenth row are long enough to leave the row.
mdb::Row PartRow(int i) {
  // Id stays Null so the autonumber numbers it. For i = 10: "Part 10", 3000 letters 'k', weight
  // 15.0 and Group 10 % 4 = 2; every i divisible by 3 has a Null Group, and each weight i * 1.5 is
  // distinct.
  return {mdb::Null{}, mdb::Text{"Part " + std::to_string(i)},
          mdb::Memo{std::string(i % 10 == 0 ? 3000 : 10, static_cast<char>('a' + i % 26))}, i * 1.5,
          i % 3 == 0 ? mdb::Value{mdb::Null{}} : mdb::Value{static_cast<std::int16_t>(i % 4)}};
}

class TableSchemaChange : public ::testing::TestWithParam<Version> {
 protected:
  // Every test starts from a new file holding Parts and kRows rows; db goes out of scope at the
  // end of SetUp, and tests reopen the file through Open.
  void SetUp() override {
    mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
    db.CreateTable(PartsDesign());
    mdb::Table parts = db.OpenTable("Parts");
    for (int i = 0; i < kRows; ++i) parts.Insert(PartRow(i));
  }
  mdb::Database Open() { return mdb::Database::Open(env, kPath, mdb::Access::kReadWrite); }
  // The file's current bytes in the memory environment, for size and content comparisons.
  std::string Bytes() { return *env.FileBytes(kPath); }

  platform::MemoryEnv env;
};

std::vector<std::string> ColumnNames(mdb::Database& db) {
  const mdb::Table parts = db.OpenTable("Parts");
  std::vector<std::string> names;
  for (const auto& c : parts.definition().columns) names.push_back(c.name);
  return names;
}

std::vector<std::string> IndexNames(mdb::Database& db) {
  const mdb::Table parts = db.OpenTable("Parts");
  std::vector<std::string> names;
  for (const auto& i : parts.definition().logical_indexes) names.push_back(i.name);
  return names;
}

// Every value of one column, in stored order.
std::vector<mdb::Value> ColumnValues(mdb::Database& db, const std::string& column) {
  mdb::Table parts = db.OpenTable("Parts");
  const std::size_t at = mdbtest::ColumnOf(parts, column);
  std::vector<mdb::Value> values;
  for (const mdb::Row& row : parts.ReadAll()) values.push_back(row[at]);
  return values;
}

// mdb-schema must list each column name in brackets, and mdb-export must read the same rows as the
// engine.
void ExpectMdbToolsRead(mdb::Database& db, const std::string& image,
                        const std::vector<std::string>& columns) {
  std::optional<std::string> schema = mdbtest::RunMdbTool("mdb-schema", image);
  ORLIX_REQUIRE_MDBTOOLS(schema, "mdb-schema");
  for (const std::string& c : columns)
    EXPECT_NE(schema->find("[" + c + "]"), std::string::npos) << *schema;
  mdb::Table parts = db.OpenTable("Parts");
  EXPECT_EQ(mdbtest::CompareWithMdbExport(image, "Parts", parts.ReadAll(), parts.definition()), "");
}

TEST_P(TableSchemaChange, ColumnsAndIndexesComeAndGo) {
  mdb::Database db = Open();
  // The Name values of the original rows, to check that column changes leave them as they were.
  const std::vector<mdb::Value> names = ColumnValues(db, "Name");

  // New columns: the rows read Null (No for Yes/No), an autonumber column
  // numbers them, a required one on a table with rows is refused below.
  db.AddColumn("parts", {.name = "Stock", .type = mdb::ColumnType::kLong});
  db.AddColumn("Parts", {.name = "Checked", .type = mdb::ColumnType::kBoolean});
  db.AddColumn(
      "Parts",
      {.name = "Remark", .type = mdb::ColumnType::kText, .size = 20, .allow_zero_length = true});
  db.AddColumn("Parts", {.name = "Drawing", .type = mdb::ColumnType::kOle});
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  EXPECT_EQ(ColumnValues(db, "Name"), names);
  EXPECT_EQ(ColumnValues(db, "Stock"), std::vector<mdb::Value>(kRows, mdb::Null{}));
  EXPECT_EQ(ColumnValues(db, "Checked"), std::vector<mdb::Value>(kRows, false));
  EXPECT_TRUE(db.OpenTable("Parts").definition().columns.back().type == mdb::ColumnType::kOle);
  // Index 7 is Remark: Id, Name, Note, Weight, Group, Stock, Checked, Remark, Drawing.
  EXPECT_TRUE(db.OpenTable("Parts").definition().columns[7].allow_zero_length);
  {
    mdb::Table parts = db.OpenTable("Parts");
    // Row 40 plus values for the four new columns: Stock 7, Checked true, an empty Remark that
    // allow_zero_length permits and a 900-byte Drawing.
    mdb::Row row = PartRow(kRows);
    row.insert(row.end(), {std::int32_t{7}, true, mdb::Text{""},
                           mdb::Ole{std::vector<std::byte>(900, std::byte{1})}});
    parts.Insert(row);
  }

  // Indexes built from the rows: unique over distinct values, and one that
  // Null rows stay out of.
  db.CreateIndex("Parts", {.name = "ByWeight", .columns = {{"Weight", false}}, .unique = true});
  db.CreateIndex(
      "Parts",
      {.name = "ByGroup", .columns = {{"Group", true}, {"Name", true}}, .ignore_nulls = true});
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  // Expected in alphabetical order.
  EXPECT_EQ(IndexNames(db), (std::vector<std::string>{"ByGroup", "ByWeight", "PrimaryKey"}));
  // PartRow(3) repeats weight 4.5, padded with Nulls to the current column count, so ByWeight
  // refuses it with 3022.
  mdb::Row same_weight = PartRow(3);
  same_weight.resize(db.OpenTable("Parts").definition().columns.size(), mdb::Null{});
  EXPECT_THAT([&] { db.OpenTable("Parts").Insert(same_weight); }, testsupport::ThrowsFailure(3022));

  // Deleting: the Memo column with values on long-value pages, an index;
  // the pages they held take later changes, so the file does not grow.
  db.DeleteColumn("Parts", "note");
  db.DeleteIndex("Parts", "byweight");
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  // Size after the deletes; re-adding a Memo column and an index must reuse the freed pages, so
  // the size stays equal.
  const std::size_t size = Bytes().size();
  db.AddColumn("Parts", {.name = "Note", .type = mdb::ColumnType::kMemo});
  db.CreateIndex("Parts", {.name = "ByName", .columns = {{"Name", true}}});
  EXPECT_EQ(Bytes().size(), size);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  // The re-added Note comes last; the rows are kRows plus the one inserted above.
  EXPECT_EQ(ColumnNames(db), (std::vector<std::string>{"Id", "Name", "Weight", "Group", "Stock",
                                                       "Checked", "Remark", "Drawing", "Note"}));
  EXPECT_EQ(ColumnValues(db, "Name").size(), kRows + 1u);

  // A second connection with default access, alongside db, checks what the file holds.
  mdb::Database reopened = mdb::Database::Open(env, kPath);
  EXPECT_EQ(mdbtest::NewFindings(reopened), "");
  ExpectMdbToolsRead(reopened, Bytes(), ColumnNames(reopened));
}

TEST_P(TableSchemaChange, RefusalsLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(mdb::Database&)> change;
    std::int32_t number;
  };
  // Each case pairs a change with the failure number it must throw.
  const std::vector<Case> cases = {
      {"required column while rows are there",
       [](auto& db) {
         db.AddColumn("Parts", {.name = "Must", .type = mdb::ColumnType::kLong, .required = true});
       },
       3314},
      {"column name taken, case differs",
       [](auto& db) { db.AddColumn("Parts", {.name = "WEIGHT", .type = mdb::ColumnType::kLong}); },
       3191},
      {"invalid column name",
       [](auto& db) { db.AddColumn("Parts", {.name = "a.b", .type = mdb::ColumnType::kLong}); },
       3125},
      {"column of a system table",
       [](auto& db) { db.AddColumn("MSysObjects", {.name = "x", .type = mdb::ColumnType::kLong}); },
       3027},
      {"no such table",
       [](auto& db) { db.AddColumn("Nowhere", {.name = "x", .type = mdb::ColumnType::kLong}); },
       3011},
      {"delete a column an index uses", [](auto& db) { db.DeleteColumn("Parts", "Id"); }, 3280},
      {"delete a missing column", [](auto& db) { db.DeleteColumn("Parts", "Colour"); }, 3265},
      {"unique index over duplicate values",
       [](auto& db) {
         db.CreateIndex("Parts", {.name = "G", .columns = {{"Group", true}}, .unique = true});
       },
       3022},
      {"primary key over Null values",
       [](auto& db) {
         // Deleting the primary key first lets the second step reach the Null check; Group is Null
         // for every third row.
         db.DeleteIndex("Parts", "PrimaryKey");
         db.CreateIndex("Parts", {.name = "PK", .columns = {{"Group", true}}, .primary = true});
       },
       3058},
      {"required index over Null values",
       [](auto& db) {
         db.CreateIndex("Parts", {.name = "G", .columns = {{"Group", true}}, .required = true});
       },
       3058},
      {"second primary key",
       [](auto& db) {
         db.CreateIndex("Parts", {.name = "P2", .columns = {{"Name", true}}, .primary = true});
       },
       3283},
      {"index name taken",
       [](auto& db) {
         // "primarykey" differs from PrimaryKey only in case and is still taken.
         db.CreateIndex("Parts", {.name = "primarykey", .columns = {{"Name", true}}});
       },
       3284},
      {"index of a missing column",
       [](auto& db) {
         db.CreateIndex("Parts", {.name = "X", .columns = {{"Colour", true}}});
       },
       3265},
      {"index of a Memo column",
       [](auto& db) {
         db.CreateIndex("Parts", {.name = "X", .columns = {{"Note", true}}});
       },
       5},
      {"delete a missing index", [](auto& db) { db.DeleteIndex("Parts", "ByColour"); }, 3265},
  };
  // Each case runs on a new connection inside a transaction; after the refusal and rollback the
  // file must equal the snapshot, including the case that deleted PrimaryKey before failing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Bytes();
    mdb::Database db = Open();
    db.BeginTransaction();
    EXPECT_THAT([&] { c.change(db); }, testsupport::ThrowsFailure(c.number));
    db.RollbackTransaction();
    EXPECT_EQ(Bytes(), before);
  }
  // Outside a transaction the failing change alone is discarded.
  const std::string before = Bytes();
  mdb::Database db = Open();
  EXPECT_THAT([&] { db.DeleteColumn("Parts", "Id"); }, testsupport::ThrowsFailure(3280));
  EXPECT_EQ(Bytes(), before);
}

TEST_P(TableSchemaChange, RequiredColumnOfAnEmptyTableIsStoredAsRequired) {
  mdb::Database db = Open();
  mdb::TableDesign design;
  design.name = "Empty";
  design.columns = {{.name = "A", .type = mdb::ColumnType::kLong}};
  db.CreateTable(design);
  // Required is accepted here because Empty has no rows, unlike the refused case on Parts.
  db.AddColumn("Empty", {.name = "B", .type = mdb::ColumnType::kText, .required = true});
  db.AddColumn("Empty", {.name = "C", .type = mdb::ColumnType::kText, .allow_zero_length = true});
  // With A gone, B is column 0 and C column 1 on reopen.
  db.DeleteColumn("Empty", "A");
  mdb::Database reopened = Open();
  mdb::Table empty = reopened.OpenTable("Empty");
  EXPECT_TRUE(empty.definition().columns[0].required);
  EXPECT_TRUE(empty.definition().columns[1].allow_zero_length);
  EXPECT_THAT(
      [&] {
        // Null in the required B is refused with 3314, while the empty text in C is allowed.
        empty.Insert({mdb::Null{}, mdb::Text{""}});
      },
      testsupport::ThrowsFailure(3314));
  EXPECT_EQ(mdbtest::NewFindings(reopened), "");
}

// The first column no index uses, or nullopt.
std::optional<std::size_t> UnindexedColumn(const mdb::TableDefinition& def) {
  // A column counts as indexed if any physical index lists it; with indexes over {0} and {0, 2},
  // the result is 1.
  for (std::size_t c = 0; c < def.columns.size(); ++c) {
    bool indexed = false;
    for (const mdb::PhysicalIndex& index : def.physical_indexes) {
      for (const mdb::IndexColumn& key : index.columns) indexed = indexed || key.column == c;
    }
    if (!indexed) return c;
  }
  return std::nullopt;
}

// Every user table of Access-written samples (column numbers with gaps,
// stored properties Access wrote, relationships): columns added and
// deleted, an index made and deleted; the rows keep their values, the
// check finds nothing new and mdb-export reads every table.
TEST(TableSchemaChangeEverySample, ChangesKeepRowsAndTheFileRight) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // Jet 3 and Jet 4; columns deleted by Access; relationships; Access's
  // column properties; fixed-length text.
  for (const std::string file :
       {"testV1997.mdb", "testV2000.mdb", "delColTestV2000.mdb", "indexTestV1997.mdb",
        "indexTestV2000.mdb", "fixedTextTestV2000.mdb"}) {
    SCOPED_TRACE(file);
    mdbtest::WritableCopy copy(file);
    mdb::Database db = copy.Open();
    const std::set<std::string> before = mdbtest::FindingLines(db);
    std::vector<std::string> names;
    for (const mdb::CatalogEntry* table : db.Tables()) names.push_back(table->name);
    // Per table: add a Memo and a Long column, make an index and delete it by a lowercase name,
    // then delete the first unindexed column, mirroring each change on the rows read before.
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      std::vector<mdb::Row> rows = db.OpenTable(name).ReadAll();
      db.AddColumn(name, {.name = "Added Note", .type = mdb::ColumnType::kMemo});
      db.AddColumn(name, {.name = "Added Number", .type = mdb::ColumnType::kLong});
      db.CreateIndex(name, {.name = "Added Index", .columns = {{"Added Number", true}}});
      db.DeleteIndex(name, "added index");
      // The added columns read Null in the existing rows.
      for (mdb::Row& row : rows) row.insert(row.end(), {mdb::Null{}, mdb::Null{}});
      // The added Memo column got no index, so a column to drop is expected to exist.
      const std::optional<std::size_t> dropped = UnindexedColumn(db.OpenTable(name).definition());
      ASSERT_TRUE(dropped.has_value());
      db.DeleteColumn(name, db.OpenTable(name).definition().columns[*dropped].name);
      // Erasing at the same position keeps the rows aligned with the new column order.
      for (mdb::Row& row : rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(*dropped));
      EXPECT_EQ(db.OpenTable(name).ReadAll(), rows);
    }
    std::string added;
    // Findings present before the changes are ignored; only new lines are collected.
    for (const std::string& line : mdbtest::FindingLines(db)) {
      if (!before.contains(line)) added += line + "\n";
    }
    EXPECT_EQ(added, "");
    const std::string image = copy.Bytes();
    for (const std::string& name : names) {
      mdb::Table table = db.OpenTable(name);
      // A nullopt result counts as a match.
      EXPECT_EQ(mdbtest::CompareWithMdbExport(image, name, table.ReadAll(), table.definition())
                    .value_or(""),
                "")
          << name;
    }
  }
}

// Access's index pair of a relationship stays, and so do its columns.
TEST(TableSchemaChangeRelated, ARelationshipKeepsItsIndexesAndColumns) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (const char* file : {"indexTestV1997.mdb", "indexTestV2000.mdb"}) {
    SCOPED_TRACE(file);
    mdbtest::WritableCopy copy(file);
    const std::string original = copy.Bytes();
    mdb::Database db = copy.Open();
    // def is a copy taken before any change is tried.
    const mdb::TableDefinition def = db.OpenTable("Table1").definition();
    std::size_t related = 0;
    for (const mdb::LogicalIndex& index : def.logical_indexes) {
      if (index.kind != mdb::IndexKind::kForeignKey) continue;
      ++related;
      // Each foreign key index is refused for deletion with 3303, and its first key column with
      // 3280.
      EXPECT_THAT([&] { db.DeleteIndex("Table1", index.name); }, testsupport::ThrowsFailure(3303));
      const std::size_t key = def.physical_indexes[index.physical].columns.front().column;
      EXPECT_THAT([&] { db.DeleteColumn("Table1", def.columns[key].name); },
                  testsupport::ThrowsFailure(3280));
    }
    // Table1 must have at least one relationship, else the loop checks nothing.
    EXPECT_GT(related, 0u);
    // Every refusal leaves the file byte for byte as it was.
    EXPECT_TRUE(copy.Bytes() == original);
  }
}

// Runs each TEST_P of TableSchemaChange once for Jet 3 and once for Jet 4, named by Version::name.
INSTANTIATE_TEST_SUITE_P(Versions, TableSchemaChange,
                         ::testing::Values(Version{mdb::JetVersion::kJet3, "Jet3"},
                                           Version{mdb::JetVersion::kJet4, "Jet4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
