// Database::Create: a new Jet 3 or Jet 4 file that our reader, the
// consistency check and mdbtools read as an empty database, with the
// catalog and access-control rows Jet writes, and that takes new tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/pages/free_pages.h"
#include "mdb/pages/usage_map.h"
#include "mdb/pages/usage_map_rows.h"
#include "mdb/schema/new_database_objects.h"
#include "mdb/support/mdbtools_run.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "platform/error.h"
#include "platform/memory_env.h"
#include "support/failure_matchers.h"
#include "support/require_mdbtools.h"
#include "support/shared_data.h"

namespace {

constexpr const char* kPath = "/new.mdb";

struct Version {
  mdb::JetVersion version;
  const char* name;
};

void PrintTo(const Version& c, std::ostream* os) {
  *os << c.name;
}

class NewDatabase : public ::testing::TestWithParam<Version> {
 protected:
  platform::MemoryEnv env;
};

// Create hands back an open database; it must report its requested version, add no new findings
// from the consistency check, and list no tables, since Tables() leaves out the system tables that
// the catalog holds.
TEST_P(NewDatabase, IsAnEmptyConsistentDatabase) {
  mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
  EXPECT_EQ(db.format().version, GetParam().version);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  EXPECT_TRUE(db.Tables().empty());

  // Reopened from the file: the catalog holds Jet's objects by name and
  // Id, each system table at its definition page.
  mdb::Database again = mdb::Database::Open(env, kPath);
  // SystemObjectsOf gives the objects and ACE rows expected for this format; the count check
  // catches extra catalog entries that the lookup by name below would not notice.
  const mdb::new_database::SystemObjects objects = mdb::new_database::SystemObjectsOf(db.format());
  ASSERT_EQ(again.catalog().size(), objects.objects.size());
  for (const auto& want : objects.objects) {
    const auto it = std::find_if(again.catalog().begin(), again.catalog().end(),
                                 [&](const mdb::CatalogEntry& e) { return e.name == want.name; });
    ASSERT_NE(it, again.catalog().end()) << want.name;
    EXPECT_EQ(it->parent_id, want.parent_id) << want.name;
    EXPECT_EQ(it->type, want.type) << want.name;
    // When the expected Id is zero the Id is not compared; such an entry must instead carry the
    // system flag and open as a table under its name.
    if (want.id != 0) {
      EXPECT_EQ(it->id, want.id) << want.name;
    } else {
      EXPECT_TRUE(it->system);
      EXPECT_NO_THROW(again.OpenTable(want.name)) << want.name;
    }
  }
  // MSysObjects must start at mdb::kCatalogPage; MSysACEs must hold one row per expected ACE, and
  // MSysQueries must start empty.
  EXPECT_EQ(again.OpenTable("MSysObjects").definition().page, mdb::kCatalogPage);
  EXPECT_EQ(again.OpenTable("MSysACEs").ReadAll().size(), objects.aces.size());
  EXPECT_TRUE(again.OpenTable("MSysQueries").ReadAll().empty());
}

// mdbtools reads the raw bytes: with -S all four system tables must be listed, without it nothing,
// and mdb-schema must print no CREATE TABLE because no user table exists.
TEST_P(NewDatabase, MdbtoolsReadsIt) {
  mdb::Database::Create(env, kPath, GetParam().version);
  // The temporary database from Create is destroyed at the end of its statement, so these bytes
  // are what it left in the env.
  const std::string image = *env.FileBytes(kPath);
  std::optional<std::string> tables = mdbtest::RunMdbTool("mdb-tables -1 -S", image);
  ORLIX_REQUIRE_MDBTOOLS(tables, "mdb-tables");
  // Each name is only searched as a substring of the tool's output, so order and separators
  // between names do not matter.
  for (const char* name : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
    EXPECT_NE(tables->find(name), std::string::npos) << name << " not in:\n" << *tables;
  }
  EXPECT_EQ(*mdbtest::RunMdbTool("mdb-tables -1", image), "");
  std::optional<std::string> schema = mdbtest::RunMdbTool("mdb-schema", image);
  EXPECT_EQ(schema->find("CREATE TABLE"), std::string::npos) << *schema;
}

// A file already at the path makes Create throw failure 3204, and its bytes must stay as they
// were, so Create may write nothing before it refuses.
TEST_P(NewDatabase, RefusesAnExistingFile) {
  env.PutFile(kPath, "not a database");
  EXPECT_THAT([&] { mdb::Database::Create(env, kPath, GetParam().version); },
              testsupport::ThrowsFailure(3204));
  EXPECT_EQ(*env.FileBytes(kPath), "not a database");
}

// The inner scope closes the creating connection, so the table, its 300 rows and its column rules
// below are read through a second open of the file.
TEST_P(NewDatabase, TakesTablesRowsAndColumnRules) {
  {
    mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
    mdb::TableDesign design;
    design.name = "Presets";
    // Id is an autonumber Long, Name a required Text of 30, and Note a Memo that allows
    // zero-length values; these rules are read back after the reopen and the rename.
    design.columns = {
        {.name = "Id", .type = mdb::ColumnType::kLong, .autonumber = true},
        {.name = "Name", .type = mdb::ColumnType::kText, .size = 30, .required = true},
        {.name = "Note", .type = mdb::ColumnType::kMemo, .allow_zero_length = true}};
    design.indexes = {{.name = "PrimaryKey", .columns = {{"Id", true}}, .primary = true},
                      {.name = "Name", .columns = {{"Name", false}}, .unique = true}};
    db.CreateTable(design);
    mdb::Table presets = db.OpenTable("Presets");
    // Id is passed as Null so the autonumber fills it; Note is 3000 bytes when i is a multiple of
    // 7, else i % 5 bytes, e.g. i=0 gives 3000, i=6 gives 1 and i=10 gives 0, mixing long, short
    // and empty memos.
    for (int i = 0; i < 300; ++i) {
      presets.Insert({mdb::Null{}, mdb::Text{"Preset " + std::to_string(i)},
                      mdb::Memo{std::string(i % 7 == 0 ? 3000 : i % 5, 'x')}});
    }
  }
  mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  ASSERT_EQ(db.Tables().size(), 1u);
  // The lookup by "presets" finds the table created as "Presets", so table names match here
  // without regard to case.
  mdb::Table presets = db.OpenTable("presets");
  EXPECT_EQ(presets.ReadAll().size(), 300u);
  // The column rules come back from the stored properties, also after a
  // rename of the column.
  db.RenameColumn("Presets", "Name", "Title");
  presets = db.OpenTable("Presets");
  const auto& columns = presets.definition().columns;
  EXPECT_EQ(columns[1].name, "Title");
  // Title keeps Name's rules (required, no zero length) and Note keeps the reverse, so each
  // property stayed with its own column.
  EXPECT_TRUE(columns[1].required);
  EXPECT_FALSE(columns[1].allow_zero_length);
  EXPECT_TRUE(columns[2].allow_zero_length);
  EXPECT_FALSE(columns[2].required);
  // An all-Null row leaves the required Title empty, and Insert throws failure 3314.
  EXPECT_THAT(
      [&] {
        presets.Insert({mdb::Null{}, mdb::Null{}, mdb::Null{}});
      },
      testsupport::ThrowsFailure(3314));
  // Without -S mdb-tables lists only user tables, one per line, so exactly "Presets\n" is
  // expected.
  std::optional<std::string> tables = mdbtest::RunMdbTool("mdb-tables -1", *env.FileBytes(kPath));
  ORLIX_REQUIRE_MDBTOOLS(tables, "mdb-tables");
  EXPECT_EQ(*tables, "Presets\n");
  // mdbtools reads the rule from the stored properties too.
  const std::string schema = *mdbtest::RunMdbTool("mdb-schema", *env.FileBytes(kPath));
  // Only the schema text from "[Title]" to the next newline is searched, so a NOT NULL on some
  // other column cannot pass the check.
  const std::size_t title = schema.find("[Title]");
  ASSERT_NE(title, std::string::npos) << schema;
  EXPECT_NE(schema.substr(title, schema.find('\n', title) - title).find("NOT NULL"),
            std::string::npos)
      << schema;
}

// A table with more usage maps than one page holds (a Memo column has one
// or two, an index one): its maps go on further pages, and deleting it
// gives every page back.
TEST_P(NewDatabase, WideTableSpreadsItsMapsOverPages) {
  mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
  // The page count of the empty database is the baseline: after the delete, every page above it
  // must be free again.
  const std::uint32_t empty_pages = db.pager().page_count();
  mdb::TableDesign design;
  design.name = "Wide";
  // Memo i lands at column 2*i and Key i at 2*i+1, giving 80 columns; the 20 indexes cover Key0 to
  // Key19, with the flag set for even i.
  for (int i = 0; i < 40; ++i) {
    design.columns.push_back({.name = "Memo" + std::to_string(i), .type = mdb::ColumnType::kMemo});
    design.columns.push_back(
        {.name = "Key" + std::to_string(i), .type = mdb::ColumnType::kText, .size = 10});
  }
  for (int i = 0; i < 20; ++i) {
    design.indexes.push_back({.name = "Index" + std::to_string(i),
                              .columns = {{"Key" + std::to_string(i), i % 2 == 0}}});
  }
  db.CreateTable(design);
  mdb::Table wide = db.OpenTable("Wide");
  // The set keeps distinct pages holding long-value and index usage maps; more than one page shows
  // that the maps spread past a single page.
  std::set<std::uint32_t> map_pages;
  for (const auto& m : wide.definition().long_value_maps) map_pages.insert(m.owned_pages.page);
  for (const auto& index : wide.definition().physical_indexes) {
    map_pages.insert(index.usage_map.page);
  }
  EXPECT_GT(map_pages.size(), 1u);
  // In row r only Memo r gets 5000 bytes and the others 3, so each of the 20 rows stores one long
  // memo in a different column; Key i holds r*100+i, e.g. r=2, i=5 gives "205".
  mdb::Row row(design.columns.size(), mdb::Null{});
  for (int r = 0; r < 20; ++r) {
    for (int i = 0; i < 40; ++i) {
      row[2 * i] = mdb::Memo{std::string(r == i ? 5000 : 3, 'm')};
      row[2 * i + 1] = mdb::Text{std::to_string(r * 100 + i)};
    }
    wide.Insert(row);
  }
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  const std::uint32_t pages = db.pager().page_count();
  db.DeleteTable("Wide");
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  // Only free pages below the file's size before the delete are counted; if the empty file had 10
  // pages and the filled one 60, exactly 50 must be free.
  const mdb::UsageMap free = mdb::ReadUsageMap(db.pager(), mdb::kGlobalUsageMap, 1);
  const auto free_in_file = std::count_if(free.pages.begin(), free.pages.end(),
                                          [&](std::uint32_t p) { return p < pages; });
  EXPECT_EQ(static_cast<std::uint32_t>(free_in_file), pages - empty_pages);
}

// A table of more data pages than an inline usage map reaches keeps them in
// a map of usage-map pages; deleting it frees those too.
TEST_P(NewDatabase, LargeTableWithAReferenceMapIsDeletedWhole) {
  mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
  const std::uint32_t empty_pages = db.pager().page_count();
  mdb::TableDesign design;
  design.name = "Large";
  for (int i = 0; i < 7; ++i) {
    design.columns.push_back(
        {.name = "Data" + std::to_string(i), .type = mdb::ColumnType::kBinary, .size = 255});
  }
  db.CreateTable(design);
  mdb::Table large = db.OpenTable("Large");
  const mdb::Row row(7, mdb::Binary{std::vector<std::byte>(250, std::byte{0x42})});
  // reach is the number of pages the inline bitmap can mark at one bit per page; e.g. 64 inline
  // bytes give 512, and rows are inserted until the file is 20 pages past empty_pages + reach.
  const std::uint32_t reach = db.format().usage_map_inline_bytes * 8;
  while (db.pager().page_count() < empty_pages + reach + 20) large.Insert(row);
  // Once the table owns more pages than the inline map reaches, its owned-pages map must be of the
  // reference kind.
  EXPECT_EQ(mdb::ReadUsageMap(db.pager(), large.definition().owned_pages, 0).kind,
            mdb::UsageMapKind::kReference);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  const std::uint32_t pages = db.pager().page_count();
  db.DeleteTable("Large");
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  const mdb::UsageMap free = mdb::ReadUsageMap(db.pager(), mdb::kGlobalUsageMap, 1);
  const auto free_in_file = std::count_if(free.pages.begin(), free.pages.end(),
                                          [&](std::uint32_t p) { return p < pages; });
  // The file outgrew the inline free-page map: it became a reference map,
  // whose bitmap page stays in use.
  const std::size_t global_bitmaps =
      mdb::UsageMapBitmapPages(db.pager(), mdb::kGlobalUsageMap, 1).size();
  EXPECT_EQ(global_bitmaps, 1u);
  // The global map's one bitmap page stays in use, so one page fewer than the table added is free
  // after the delete.
  EXPECT_EQ(static_cast<std::uint32_t>(free_in_file), pages - empty_pages - global_bitmaps);
}

// The layout Jet chose for adox_jet4.mdb, a database it created: page 1
// (the free pages), the system tables' definitions from page 2 on and their
// shared page of usage-map rows.
TEST(NewDatabaseLayout, Jet4PagesAreTheOnesJetWrote) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  platform::MemoryEnv env;
  mdb::Database made = mdb::Database::Create(env, kPath, mdb::JetVersion::kJet4);
  mdbtest::WritableCopy copy("adox_jet4.mdb");
  mdb::Database jet = copy.Open(mdb::Access::kRead);
  // Both files are cut into pages of Jet's page size; equal total sizes mean both have the same
  // number of pages.
  const std::uint32_t page_size = jet.format().page_size;
  const std::string ours = *env.FileBytes(kPath);
  const std::string theirs = copy.Bytes();
  ASSERT_EQ(ours.size(), theirs.size());
  // Page 1 must match Jet's byte for byte.
  EXPECT_TRUE(mdbtest::PageOf(ours, 1, page_size) == mdbtest::PageOf(theirs, 1, page_size));
  for (const char* name : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
    const mdb::TableDefinition a = made.OpenTable(name).definition();
    const mdb::TableDefinition b = jet.OpenTable(name).definition();
    // For each system table, the definition page, its usage maps, the index maps and roots, and
    // the long-value maps must sit on the same pages as in Jet's file.
    EXPECT_EQ(a.page, b.page) << name;
    EXPECT_EQ(a.owned_pages, b.owned_pages) << name;
    EXPECT_EQ(a.free_space_pages, b.free_space_pages) << name;
    ASSERT_EQ(a.physical_indexes.size(), b.physical_indexes.size()) << name;
    for (std::size_t i = 0; i < a.physical_indexes.size(); ++i) {
      EXPECT_EQ(a.physical_indexes[i].usage_map, b.physical_indexes[i].usage_map) << name;
      EXPECT_EQ(a.physical_indexes[i].root_page, b.physical_indexes[i].root_page) << name;
    }
    ASSERT_EQ(a.long_value_maps.size(), b.long_value_maps.size()) << name;
    for (std::size_t i = 0; i < a.long_value_maps.size(); ++i) {
      EXPECT_EQ(a.long_value_maps[i].owned_pages, b.long_value_maps[i].owned_pages) << name;
      EXPECT_EQ(a.long_value_maps[i].free_space_pages, b.long_value_maps[i].free_space_pages)
          << name;
    }
    // The map page holds the usage-map rows of every system table.
    const std::uint32_t maps = a.owned_pages.page;
    EXPECT_TRUE(mdbtest::PageOf(ours, maps, page_size) == mdbtest::PageOf(theirs, maps, page_size))
        << name;
  }
}

// Every TEST_P above runs once for Jet3 and once for Jet4, and each case is named by
// Version::name.
INSTANTIATE_TEST_SUITE_P(Versions, NewDatabase,
                         ::testing::Values(Version{mdb::JetVersion::kJet3, "Jet3"},
                                           Version{mdb::JetVersion::kJet4, "Jet4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
