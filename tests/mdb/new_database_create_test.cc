// Database::Create: a new Jet 3 or Jet 4 file that our reader, the
// consistency check and mdbtools read as an empty database, with the
// catalog and access-control rows Jet writes, and that takes new tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/errors.h"
#include "mdb/new_database_objects.h"
#include "platform/error.h"
#include "platform/memory_env.h"
#include "support/mdbtools_run.h"
#include "support/row_write.h"

namespace {

// Each test gets a new fixture and so its own MemoryEnv, so every test can use this path without
// seeing another test's file.
constexpr const char* kPath = "/new.mdb";

struct Version {
  mdb::JetVersion version;
  const char* name;
};

class NewDatabase : public ::testing::TestWithParam<Version> {
 protected:
  platform::MemoryEnv env;
};

TEST_P(NewDatabase, IsAnEmptyConsistentDatabase) {
  mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
  EXPECT_EQ(db.format().version, GetParam().version);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  EXPECT_TRUE(db.Tables().empty());

  // Reopened from the file: the catalog holds Jet's objects by name and
  // Id, each system table at its definition page.
  mdb::Database again = mdb::Database::Open(env, kPath);
  // Gives the objects and access-control rows expected for this format, to compare with what was
  // read back from the file.
  const mdb::new_database::SystemObjects objects = mdb::new_database::SystemObjectsOf(db.format());
  ASSERT_EQ(again.catalog().size(), objects.objects.size());
  for (const auto& want : objects.objects) {
    const auto it = std::find_if(again.catalog().begin(), again.catalog().end(),
                                 [&](const mdb::CatalogEntry& e) { return e.name == want.name; });
    ASSERT_NE(it, again.catalog().end()) << want.name;
    EXPECT_EQ(it->parent_id, want.parent_id) << want.name;
    EXPECT_EQ(it->type, want.type) << want.name;
    // Objects with a nonzero expected Id are checked by Id. The others must be system tables that
    // open by name.
    if (want.id != 0) {
      EXPECT_EQ(it->id, want.id) << want.name;
    } else {
      EXPECT_TRUE(it->system);
      EXPECT_NO_THROW(again.OpenTable(want.name)) << want.name;
    }
  }
  // The catalog table's definition must sit at kCatalogPage.
  EXPECT_EQ(again.OpenTable("MSysObjects").definition().page, mdb::kCatalogPage);
  EXPECT_EQ(again.OpenTable("MSysACEs").ReadAll().size(), objects.aces.size());
  EXPECT_TRUE(again.OpenTable("MSysQueries").ReadAll().empty());
}

TEST_P(NewDatabase, MdbtoolsReadsIt) {
  mdb::Database::Create(env, kPath, GetParam().version);
  const std::string image = *env.FileBytes(kPath);
  // -S lists system tables as well. A nullopt result means the tool could not be run, so the test
  // is skipped instead of failing.
  std::optional<std::string> tables = mdbtest::RunMdbTool("mdb-tables -1 -S", image);
  if (!tables) GTEST_SKIP() << "mdbtools (mdb-tables, mdb-schema) is not installed";
  for (const char* name : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
    EXPECT_NE(tables->find(name), std::string::npos) << name << " not in:\n" << *tables;
  }
  // Without -S nothing is listed, because the new database has no user tables.
  EXPECT_EQ(*mdbtest::RunMdbTool("mdb-tables -1", image), "");
  std::optional<std::string> schema = mdbtest::RunMdbTool("mdb-schema", image);
  EXPECT_EQ(schema->find("CREATE TABLE"), std::string::npos) << *schema;
}

TEST_P(NewDatabase, RefusesAnExistingFile) {
  env.PutFile(kPath, "not a database");
  try {
    mdb::Database::Create(env, kPath, GetParam().version);
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const platform::Failure& f) {
    // Create must refuse with failure 3204 and leave the existing bytes as they were, which the
    // next line checks.
    EXPECT_EQ(f.number(), 3204) << f.what();
  }
  EXPECT_EQ(*env.FileBytes(kPath), "not a database");
}

TEST_P(NewDatabase, TakesTablesAndRows) {
  {
    mdb::Database db = mdb::Database::Create(env, kPath, GetParam().version);
    mdb::TableSpec spec;
    spec.name = "Presets";
    spec.columns = {{.name = "Id", .type = mdb::ColumnType::kLong, .autonumber = true},
                    {.name = "Name", .type = mdb::ColumnType::kText, .size = 30},
                    {.name = "Note", .type = mdb::ColumnType::kMemo}};
    spec.indexes = {{.name = "PrimaryKey", .columns = {{"Id", true}}, .primary = true},
                    {.name = "Name", .columns = {{"Name", false}}, .unique = true}};
    db.CreateTable(spec);
    mdb::Table presets = db.OpenTable("Presets");
    // Id gets Null so the autonumber fills it. Every seventh row (i = 0, 7, …, 294, 43 rows) gets
    // a 3000-character memo and the rest get 10 characters.
    for (int i = 0; i < 300; ++i) {
      presets.Insert({mdb::Null{}, mdb::Text{"Preset " + std::to_string(i)},
                      mdb::Memo{std::string(i % 7 == 0 ? 3000 : 10, 'x')}});
    }
  }
  mdb::Database db = mdb::Database::Open(env, kPath);
  EXPECT_EQ(mdbtest::NewFindings(db), "");
  ASSERT_EQ(db.Tables().size(), 1u);
  // The lower-case name still opens "Presets", so the lookup ignores case.
  EXPECT_EQ(db.OpenTable("presets").ReadAll().size(), 300u);
  std::optional<std::string> tables = mdbtest::RunMdbTool("mdb-tables -1", *env.FileBytes(kPath));
  // If mdbtools is missing, only this listing check is skipped. The row count and consistency
  // checks above still run.
  if (tables) {
    EXPECT_EQ(*tables, "Presets\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, NewDatabase,
                         ::testing::Values(Version{mdb::JetVersion::kJet3, "Jet3"},
                                           Version{mdb::JetVersion::kJet4, "Jet4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
