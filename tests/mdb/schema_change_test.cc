// Schema changes on copies of Access-written files: deleting a table,
// creating tables (with and without indexes) and renaming columns leave a
// file that the consistency check, our reader and mdbtools read right; the
// pages a deleted table gives back are used again; a refused change leaves
// the file byte for byte as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pages/free_pages.h"
#include "mdb/pages/usage_map.h"
#include "mdb/schema/property_map.h"
#include "mdb/support/mdbtools_run.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "platform/error.h"
#include "support/failure_matchers.h"
#include "support/require_mdbtools.h"
#include "support/shared_data.h"

namespace {

using Ace = std::tuple<std::vector<std::byte>, std::int32_t, bool>;

// The access-control rows of an object: account, rights, inheritable.
std::multiset<Ace> AcesOf(mdb::Database& db, std::int32_t id) {
  // Collects every MSysACEs row for the object as account, rights and inheritable. A multiset is
  // used so row order is ignored but repeated rows still count.
  mdb::Table aces = db.OpenTable("MSysACEs");
  const auto& def = aces.definition();
  const std::size_t object = *def.FindColumn("ObjectId");
  const std::size_t sid = *def.FindColumn("SID");
  const std::size_t acm = *def.FindColumn("ACM");
  const std::size_t inheritable = *def.FindColumn("FInheritable");
  std::multiset<Ace> out;
  for (const mdb::Row& row : aces.ReadAll()) {
    if (std::get<std::int32_t>(row[object]) != id) continue;
    out.insert({std::get<mdb::Binary>(row[sid]).bytes, std::get<std::int32_t>(row[acm]),
                std::get<bool>(row[inheritable])});
  }
  return out;
}

// The catalog row of an object, by column name.
std::map<std::string, mdb::Value> CatalogRowOf(mdb::Database& db, std::int32_t id) {
  // Returns the first MSysObjects row whose Id matches, keyed by column name. An empty map means
  // no such row, which the delete check relies on.
  mdb::Table objects = db.OpenTable("MSysObjects");
  const auto& def = objects.definition();
  const std::size_t id_column = *def.FindColumn("Id");
  for (const mdb::Row& row : objects.ReadAll()) {
    if (std::get<std::int32_t>(row[id_column]) != id) continue;
    std::map<std::string, mdb::Value> named;
    for (std::size_t i = 0; i < row.size(); ++i) named[def.columns[i].name] = row[i];
    return named;
  }
  return {};
}

// A table with several indexes: primary key, a unique two-column index
// with a descending column, a plain index; Memo and fixed columns.
mdb::TableDesign IndexedDesign() {
  mdb::TableDesign design;
  design.name = "Presets";
  // Id is an autonumber, so PresetRow leaves it Null and the table fills it in.
  design.columns = {{.name = "Id", .type = mdb::ColumnType::kLong, .autonumber = true},
                    {.name = "Code", .type = mdb::ColumnType::kInteger},
                    {.name = "Name", .type = mdb::ColumnType::kText, .size = 40},
                    {.name = "Note", .type = mdb::ColumnType::kMemo},
                    {.name = "Value", .type = mdb::ColumnType::kDouble},
                    {.name = "Changed", .type = mdb::ColumnType::kDateTime},
                    {.name = "Active", .type = mdb::ColumnType::kBoolean},
                    {.name = "Price", .type = mdb::ColumnType::kCurrency},
                    {.name = "Picture", .type = mdb::ColumnType::kOle}};
  // The bool beside each column name is its direction; Name's false makes it the descending column
  // of CodeName.
  design.indexes = {
      {.name = "PrimaryKey", .columns = {{"Id", true}}, .primary = true},
      {.name = "CodeName", .columns = {{"Code", true}, {"Name", false}}, .unique = true},
      {.name = "Value", .columns = {{"Value", true}}}};
  return design;
}

mdb::TableDesign PlainDesign() {
  mdb::TableDesign design;
  // The space in the name is checked later through the catalog, the ACEs and mdb-tables output.
  design.name = "Log Entries";
  design.columns = {{.name = "Line", .type = mdb::ColumnType::kText, .size = 255},
                    {.name = "At", .type = mdb::ColumnType::kDateTime},
                    {.name = "Level", .type = mdb::ColumnType::kByte}};
  return design;
}

mdb::Row PresetRow(int i) {
  // For i in 0..119, Code is i % 50 and Name is "Preset i", so each pair is distinct. Memo is 2500
  // characters when i % 9 == 0, otherwise 20. Ole is 600 bytes when i % 5 == 0, otherwise empty.
  return {mdb::Null{},
          static_cast<std::int16_t>(i % 50),
          mdb::Text{"Preset " + std::to_string(i)},
          mdb::Memo{std::string(i % 9 == 0 ? 2500 : 20, static_cast<char>('a' + i % 26))},
          i * 0.5,
          mdb::Date{45000.0 + i},
          i % 2 == 0,
          mdb::Currency{i * 10000},
          mdb::Ole{std::vector<std::byte>(i % 5 == 0 ? 600 : 0, std::byte{0x5A})}};
}

// Access left a count in some samples off from what its table holds (the
// rows of MSysACEs); a change keeps that difference, so a finding is
// compared by the difference, not by the counts.
std::string WithDifference(const std::string& line) {
  // Example: "counts 5 rows, the table holds 7" gives m[1] = 5, m[2] = rows and m[4] = 7, and
  // becomes "holds 2 more rows". A line without a match comes back unchanged.
  static const std::regex counts(
      R"(counts (\d+) (rows|distinct keys), the (table|index) holds (\d+))");
  std::smatch m;
  if (!std::regex_search(line, m, counts)) return line;
  const long difference = std::stol(m[4].str()) - std::stol(m[1].str());
  return m.prefix().str() + "holds " + std::to_string(difference) + " more " + m[2].str() +
         m.suffix().str();
}

std::set<std::string> Findings(mdb::Database& db) {
  std::set<std::string> lines;
  // Collected in a set, so repeated lines count once and the set's order is the printing order
  // later.
  for (const std::string& line : mdbtest::FindingLines(db)) lines.insert(WithDifference(line));
  return lines;
}

// Findings the file did not have before, one per line.
std::string NewFindings(mdb::Database& db, const std::set<std::string>& before) {
  // Yields an empty string when nothing is new, so an EXPECT_EQ against "" prints every new line
  // on failure.
  std::string text;
  for (const std::string& line : Findings(db)) {
    if (!before.contains(line)) text += line + "\n";
  }
  return text;
}

class SchemaChange : public ::testing::TestWithParam<const char*> {};

TEST_P(SchemaChange, DeleteCreateAndRenameKeepTheFileRight) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy(GetParam());
  mdb::Database db = copy.Open();
  const std::set<std::string> before = Findings(db);
  // Table1's rights are captured before any change, because each new table must receive the same
  // set.
  const std::multiset<Ace> access_pattern = AcesOf(db, db.Find("Table1").id);

  // Delete: the table leaves the catalog, its rights go, its pages are free.
  const std::int32_t deleted_id = db.Find("Table2").id;
  const std::size_t size_before = copy.Bytes().size();
  // Asks for "table2" in lower case, so a name that differs only in case must still find Table2;
  // "presets" and "note" below do the same.
  db.DeleteTable("table2");
  EXPECT_EQ(NewFindings(db, before), "");
  EXPECT_THROW(db.Find("Table2"), platform::Failure);
  EXPECT_TRUE(AcesOf(db, deleted_id).empty());
  EXPECT_TRUE(CatalogRowOf(db, deleted_id).empty());
  // A page must be free after the delete; the first created table's definition must then land on
  // it.
  const std::optional<std::uint32_t> free_page = mdb::FindFreePage(db.pager());
  ASSERT_TRUE(free_page.has_value());

  // Create two: the freed pages take them, the file does not grow.
  db.CreateTable(IndexedDesign());
  db.CreateTable(PlainDesign());
  EXPECT_EQ(NewFindings(db, before), "");
  // Both new tables must fit in pages freed by the delete, so the byte size stays exactly as
  // before.
  EXPECT_EQ(copy.Bytes().size(), size_before);
  const mdb::CatalogEntry& created = db.Find("presets");
  EXPECT_EQ(created.table_page, *free_page);
  EXPECT_EQ(created.kind, mdb::ObjectKind::kTable);
  EXPECT_FALSE(created.system);

  // Its catalog row and rights are the ones Access writes for a table.
  std::map<std::string, mdb::Value> row = CatalogRowOf(db, created.id);
  std::map<std::string, mdb::Value> access_row = CatalogRowOf(db, db.Find("Table1").id);
  // The catalog Id of the new table equals its definition page number.
  EXPECT_EQ(std::get<std::int32_t>(row["Id"]), static_cast<std::int32_t>(created.table_page));
  EXPECT_EQ(row["ParentId"], access_row["ParentId"]);
  EXPECT_EQ(row["Type"], mdb::Value(std::int16_t{1}));
  EXPECT_EQ(row["Flags"], access_row["Flags"]);
  EXPECT_EQ(row["Owner"], access_row["Owner"]);
  // Creation and update stamps are written equal, and both hold a Date.
  EXPECT_EQ(row["DateCreate"], row["DateUpdate"]);
  EXPECT_TRUE(std::holds_alternative<mdb::Date>(row["DateCreate"]));
  EXPECT_EQ(AcesOf(db, created.id), access_pattern);
  EXPECT_EQ(AcesOf(db, db.Find("Log Entries").id), access_pattern);

  // Rows go into the new table and its indexes.
  {
    mdb::Table presets = db.OpenTable("Presets");
    for (int i = 0; i < 120; ++i) presets.Insert(PresetRow(i));
    // This row repeats row 0's Code and Name, so the unique CodeName index must refuse it with the
    // expected failure number.
    EXPECT_THAT([&] { presets.Insert(PresetRow(0)); }, testsupport::ThrowsFailure(3022));
  }
  EXPECT_EQ(NewFindings(db, before), "");

  // Renames: a column with stored properties (Access's Table1) and one
  // of a new table (none).
  const std::string first_column = db.OpenTable("Table1").definition().columns[0].name;
  db.RenameColumn("Table1", first_column, "Renamed Column");
  db.RenameColumn("Presets", "note", "Remarks");
  EXPECT_EQ(NewFindings(db, before), "");
  EXPECT_EQ(db.OpenTable("Table1").definition().columns[0].name, "Renamed Column");
  EXPECT_TRUE(db.OpenTable("Presets").definition().FindColumn("Remarks").has_value());
  std::map<std::string, mdb::Value> table1_row = CatalogRowOf(db, db.Find("Table1").id);
  const auto* props = std::get_if<mdb::Ole>(&table1_row["LvProp"]);
  ASSERT_NE(props, nullptr);
  // Used only as a probe: the stored map must now contain a block under the new name and none
  // under the old one.
  EXPECT_TRUE(mdb::RenamePropertyBlock(props->bytes, db.format(), "Renamed Column", "x"));
  EXPECT_FALSE(mdb::RenamePropertyBlock(props->bytes, db.format(), first_column, "x"));

  // Reopened from the bytes, and read by mdbtools.
  mdb::Database reopened = copy.Open(mdb::Access::kRead);
  EXPECT_EQ(reopened.OpenTable("Presets").ReadAll().size(), 120u);
  const std::string image = copy.Bytes();
  // tables is empty when the tool cannot run, and ORLIX_REQUIRE_MDBTOOLS receives that result
  // before it is read.
  std::optional<std::string> tables = mdbtest::RunMdbTool("mdb-tables -1", image);
  ORLIX_REQUIRE_MDBTOOLS(tables, "mdb-tables");
  // -1 prints one table name per line, so each name is matched with its newline.
  EXPECT_EQ(tables->find("Table2\n"), std::string::npos) << *tables;
  EXPECT_NE(tables->find("Presets\n"), std::string::npos) << *tables;
  EXPECT_NE(tables->find("Log Entries\n"), std::string::npos) << *tables;
  std::optional<std::string> schema = mdbtest::RunMdbTool("mdb-schema", image);
  EXPECT_NE(schema->find("[Renamed Column]"), std::string::npos) << *schema;
  EXPECT_NE(schema->find("[Remarks]"), std::string::npos) << *schema;
  mdb::Table presets = reopened.OpenTable("Presets");
  // Returns an empty string when mdb-export's rows agree with this reader's rows.
  EXPECT_EQ(
      mdbtest::CompareWithMdbExport(image, "Presets", presets.ReadAll(), presets.definition()), "");
}

TEST_P(SchemaChange, RefusalsLeaveTheFileAsItWas) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Case {
    const char* what;
    std::function<void(mdb::Database&)> change;
    std::int32_t number;
  };
  auto with_name = [](std::string name) {
    mdb::TableDesign design = PlainDesign();
    design.name = std::move(name);
    return design;
  };
  // "TABLE1" collides with Table1 only when case is ignored, and "column twice" renames the third
  // column to the first column's name in upper case.
  const std::vector<Case> cases = {
      {"table exists, case differs", [&](auto& db) { db.CreateTable(with_name("TABLE1")); }, 3010},
      {"invalid table name", [&](auto& db) { db.CreateTable(with_name("a.b")); }, 3125},
      {"column twice",
       [](auto& db) {
         mdb::TableDesign design = PlainDesign();
         design.columns[2].name = "LINE";
         db.CreateTable(design);
       },
       3191},
      {"delete a missing table", [](auto& db) { db.DeleteTable("NoSuchTable"); }, 3011},
      {"delete a system table", [](auto& db) { db.DeleteTable("MSysObjects"); }, 3027},
      {"rename onto an existing column, case differs",
       [](auto& db) {
         const mdb::Table table1 = db.OpenTable("Table1");
         const auto& cols = table1.definition().columns;
         // Upper-cases the second column's name and renames the first column onto it, so the clash
         // also differs only in case.
         std::string other = cols[1].name;
         for (char& ch : other) ch = static_cast<char>(std::toupper(ch));
         db.RenameColumn("Table1", cols[0].name, other);
       },
       3191},
      {"rename a missing column", [](auto& db) { db.RenameColumn("Table1", "Nope", "x"); }, 3265},
      {"rename to an invalid name",
       [](auto& db) {
         const mdb::Table table1 = db.OpenTable("Table1");
         db.RenameColumn("Table1", table1.definition().columns[0].name, "a]b");
       },
       3125},
      {"rename in a missing table", [](auto& db) { db.RenameColumn("Nope", "a", "b"); }, 3011},
  };
  // Each case starts from a fresh copy, so an earlier case cannot change the starting bytes of the
  // next.
  for (const Case& c : cases) {
    mdbtest::WritableCopy copy(GetParam());
    const std::string original = copy.Bytes();
    mdb::Database db = copy.Open();
    EXPECT_THAT([&] { c.change(db); }, testsupport::ThrowsFailure(c.number)) << c.what;
    // Compares the whole file as a byte string, not just its size.
    EXPECT_TRUE(copy.Bytes() == original) << c.what << ": the file changed";
  }
}

// Free pages of the file, as its global usage map lists them.
std::size_t FreePageCount(mdb::Database& db) {
  // Counts the pages the global usage map lists, keeping only numbers from 2 up to the current
  // page count; lower pages and any past the end are dropped.
  const mdb::UsageMap map = mdb::ReadUsageMap(db.pager(), mdb::kGlobalUsageMap, 1);
  return static_cast<std::size_t>(std::count_if(map.pages.begin(), map.pages.end(), [&](auto p) {
    return p >= 2 && p < db.pager().page_count();
  }));
}

// The pages a new, empty table holds: definition, usage-map page, index roots.
std::size_t PagesOfNewTable(mdb::Database& db, const std::string& name) {
  const mdb::TableDefinition def = db.OpenTable(name).definition();
  // Example: a definition on one page with two physical indexes needs 1 + 1 + 2 = 4 pages.
  return def.pages.size() + 1 + def.physical_indexes.size();
}

// Every user table of every sample (those in no relationship) deleted: the
// file stays consistent, and new tables take the freed pages before the
// file grows.
TEST(SchemaChangeEverySample, DeletingEveryTableFreesItsPages) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // Runs over every .mdb in the sample directory, each on its own writable copy.
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::AccessDataDir())) {
    if (entry.path().extension() != ".mdb") continue;
    const std::string file = entry.path().filename().string();
    mdbtest::WritableCopy copy(file);
    mdb::Database db = copy.Open();
    const std::set<std::string> before = Findings(db);
    const std::size_t free_before = FreePageCount(db);
    std::vector<std::string> names;
    // Names are copied first, so the loop does not walk the catalog while deleting from it.
    for (const mdb::CatalogEntry* table : db.Tables()) names.push_back(table->name);
    std::size_t deleted = 0;
    for (const std::string& name : names) {
      try {
        db.DeleteTable(name);
        ++deleted;
      } catch (const platform::Failure& f) {
        // Failure 3303 is the only one tolerated; that table stays and does not count as deleted.
        EXPECT_EQ(f.number(), 3303) << file << " " << name << ": " << f.what();
      }
    }
    EXPECT_EQ(NewFindings(db, before), "") << file;
    const std::size_t freed = FreePageCount(db);
    // At least its definition and usage-map pages per table.
    EXPECT_GE(freed, free_before + 2 * deleted) << file;
    const std::uint32_t pages = db.pager().page_count();
    db.CreateTable(IndexedDesign());
    db.CreateTable(PlainDesign());
    EXPECT_EQ(NewFindings(db, before), "") << file;
    const std::size_t needed = PagesOfNewTable(db, "Presets") + PagesOfNewTable(db, "Log Entries");
    // Growth is whatever the freed pages cannot cover. For example, 9 needed against 6 freed adds
    // 3 pages and leaves 0 free; 12 freed adds none and leaves 3 free.
    EXPECT_EQ(db.pager().page_count() - pages, needed > freed ? needed - freed : 0) << file;
    EXPECT_EQ(FreePageCount(db), freed > needed ? freed - needed : 0) << file;
    // The file length stays exactly the page count times the format's page size.
    EXPECT_EQ(copy.Bytes().size(), std::size_t{db.pager().page_count()} * db.format().page_size);
  }
}

TEST(SchemaChangeRelated, ATableInARelationshipIsNotDeleted) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("indexTestV1997.mdb");
  const std::string original = copy.Bytes();
  mdb::Database db = copy.Open();
  // Neither table may be deleted, whichever side of the relationship it is on, and the file must
  // stay byte for byte.
  for (const char* table : {"Table1", "table2"}) {
    EXPECT_THAT([&] { db.DeleteTable(table); }, testsupport::ThrowsFailure(3303)) << table;
  }
  EXPECT_TRUE(copy.Bytes() == original);
}

TEST(SchemaChangeRelated, RenamingAColumnRenamesItInItsRelationships) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("indexTestV1997.mdb");
  mdb::Database db = copy.Open();
  const std::set<std::string> before = Findings(db);
  // Renaming the referenced column must update szReferencedColumn; renaming the referencing column
  // must update szColumn.
  db.RenameColumn("Table2", "ID", "Ident");        // referenced side
  db.RenameColumn("Table1", "otherfk2", "Other");  // referencing side
  EXPECT_EQ(NewFindings(db, before), "");
  mdb::Table relationships = db.OpenTable("MSysRelationships");
  const auto& def = relationships.definition();
  std::set<std::string> pairs;
  for (const mdb::Row& row : relationships.ReadAll()) {
    auto text = [&](const char* column) {
      return std::get<mdb::Text>(row[*def.FindColumn(column)]).utf8;
    };
    // Each relationship row becomes object.column>referenced_object.referenced_column, so the
    // expected set shows both renames.
    pairs.insert(text("szObject") + "." + text("szColumn") + ">" + text("szReferencedObject") +
                 "." + text("szReferencedColumn"));
  }
  EXPECT_EQ(pairs,
            (std::set<std::string>{"Table1.otherfk1>Table2.Ident", "Table1.Other>Table3.id"}));
}

TEST_P(SchemaChange, ConnectionsSeeEachOthersChanges) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy(GetParam());
  // Both Database objects are opened on one shared pager.
  std::shared_ptr<mdb::Pager> pager =
      mdb::Database::OpenPager(copy.env, mdbtest::WritableCopy::kPath, mdb::Access::kReadWrite);
  mdb::Database first = mdb::Database::Open(pager);
  mdb::Database second = mdb::Database::Open(pager);
  const std::set<std::string> before = Findings(first);
  first.CreateTable(PlainDesign());
  // second refreshes before it looks up the table first created.
  second.Refresh();
  ASSERT_NO_THROW(second.Find("Log Entries"));
  second.RenameColumn("Log Entries", "Line", "Text");
  // first sees second's rename without a refresh, by reading the definition through OpenTable.
  mdb::Table seen = first.OpenTable("Log Entries");
  EXPECT_TRUE(seen.definition().FindColumn("Text").has_value());
  second.DeleteTable("Log Entries");
  // first refreshes before Find, so the deletion shows in its catalog.
  first.Refresh();
  EXPECT_THROW(first.Find("Log Entries"), platform::Failure);
  EXPECT_EQ(NewFindings(second, before), "");
}

// The first nine characters drop ".mdb" and still tell the two samples apart.
INSTANTIATE_TEST_SUITE_P(Samples, SchemaChange, ::testing::Values("testV1997.mdb", "testV2000.mdb"),
                         [](const auto& info) { return std::string(info.param).substr(0, 9); });

}  // namespace
