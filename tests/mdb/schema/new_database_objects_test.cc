// The description of a new database's system objects against what Jet
// wrote: the system-table definitions our description makes equal the ones
// our reader reads in the real files, and the catalog and access-control
// rows are the ones Jet wrote into the database it created.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mdb/database.h"
#include "mdb/schema/new_database_definition.h"
#include "mdb/schema/new_database_objects.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using mdb::new_database::SystemObjects;

// Loads the whole sample into an in-memory file and opens that, so the file on disk is never
// changed.
mdb::Database OpenSample(const char* name) {
  return mdb::Database::Open(
      testsupport::MakeMemoryFile(testsupport::LoadBytes(testsupport::AccessDataDir() / name)),
      name);
}

// Compares columns by position; the size check comes first so the loop cannot index past the
// shorter list.
void ExpectSameColumns(const mdb::TableDefinition& ours, const mdb::TableDefinition& real) {
  ASSERT_EQ(ours.columns.size(), real.columns.size());
  for (std::size_t i = 0; i < ours.columns.size(); ++i) {
    const auto& a = ours.columns[i];
    const auto& b = real.columns[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type_code, b.type_code);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.row_number, b.row_number);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.ext_flags, b.ext_flags);
    EXPECT_EQ(a.precision, b.precision);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.sort_order, b.sort_order);
    EXPECT_EQ(a.sort_word, b.sort_word);
    EXPECT_EQ(a.sort_version, b.sort_version);
    // Jet leaves whatever was in memory in the field a column does not use.
    if (b.fixed()) {
      EXPECT_EQ(a.fixed_offset, b.fixed_offset);
    } else {
      EXPECT_EQ(a.var_index, b.var_index);
    }
  }
}

// Compares physical indexes by flags and columns, logical indexes by name, number, link to a
// physical index and relationship fields, and long-value maps by column number only; all three
// lists are compared in order, each after an ASSERT on its size.
void ExpectSameIndexes(const mdb::TableDefinition& ours, const mdb::TableDefinition& real) {
  ASSERT_EQ(ours.physical_indexes.size(), real.physical_indexes.size());
  for (std::size_t i = 0; i < ours.physical_indexes.size(); ++i) {
    const auto& a = ours.physical_indexes[i];
    const auto& b = real.physical_indexes[i];
    EXPECT_EQ(a.flags, b.flags) << "physical index " << i;
    ASSERT_EQ(a.columns.size(), b.columns.size());
    for (std::size_t c = 0; c < a.columns.size(); ++c) {
      EXPECT_EQ(a.columns[c].column_number, b.columns[c].column_number);
      EXPECT_EQ(a.columns[c].column, b.columns[c].column);
      EXPECT_EQ(a.columns[c].ascending, b.columns[c].ascending);
    }
  }
  ASSERT_EQ(ours.logical_indexes.size(), real.logical_indexes.size());
  for (std::size_t i = 0; i < ours.logical_indexes.size(); ++i) {
    const auto& a = ours.logical_indexes[i];
    const auto& b = real.logical_indexes[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.physical, b.physical);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.related_table_kind, b.related_table_kind);
    EXPECT_EQ(a.related_index, b.related_index);
    EXPECT_EQ(a.related_table_page, b.related_table_page);
    EXPECT_EQ(a.cascade_updates, b.cascade_updates);
    EXPECT_EQ(a.cascade_deletes, b.cascade_deletes);
  }
  ASSERT_EQ(ours.long_value_maps.size(), real.long_value_maps.size());
  for (std::size_t i = 0; i < ours.long_value_maps.size(); ++i) {
    EXPECT_EQ(ours.long_value_maps[i].column_number, real.long_value_maps[i].column_number);
  }
}

// A sample file, its format and the function that lists the objects Jet writes for that format.
struct DefinitionCase {
  const char* file;
  const mdb::Format* format;
  SystemObjects (*objects)();
};

TEST(NewDatabaseObjectsTest, SystemTablesAreDefinedAsJetDefinesThem) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // adox_jet4.mdb is the file Jet made for Jet 4; testV1997.mdb stands for Jet 3.
  for (const DefinitionCase& c :
       {DefinitionCase{"adox_jet4.mdb", &mdb::kJet4Format, mdb::new_database::Jet4SystemObjects},
        DefinitionCase{"testV1997.mdb", &mdb::kJet3Format, mdb::new_database::Jet3SystemObjects}}) {
    mdb::Database db = OpenSample(c.file);
    // For each system table in our list, the definition we build is checked against the one read
    // from the file's table of the same name.
    for (const auto& table : c.objects().tables) {
      SCOPED_TRACE(std::string(c.file) + " " + std::string(table.name));
      mdb::TableDefinition ours = mdb::new_database::SystemTableDefinition(table, *c.format);
      mdb::TableDefinition real = db.OpenTable(table.name).definition();
      EXPECT_EQ(ours.table_type, real.table_type);
      EXPECT_EQ(ours.max_columns, real.max_columns);
      EXPECT_EQ(ours.var_column_count, real.var_column_count);
      ExpectSameColumns(ours, real);
      ExpectSameIndexes(ours, real);
    }
  }
}

// Finds the column by name and reads its value as T; std::get throws std::bad_variant_access when
// the stored value has another type, so a type mismatch fails the test with an exception.
template <typename T>
T Get(const mdb::Row& row, const mdb::TableDefinition& def, const char* column) {
  return std::get<T>(row.at(*def.FindColumn(column)));
}

// Copies a binary column into plain bytes so it compares with the byte lists of the described
// objects.
std::vector<std::uint8_t> Sid(const mdb::Row& row, const mdb::TableDefinition& def,
                              const char* column) {
  std::vector<std::uint8_t> out;
  for (std::byte b : Get<mdb::Binary>(row, def, column).bytes) out.push_back(std::uint8_t(b));
  return out;
}

// Catalog rows are compared by position: row i of the Jet-made file must be object i of our list.
TEST(NewDatabaseObjectsTest, CatalogAndAccessRowsAreTheOnesJetWrote) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdb::Database db = OpenSample("adox_jet4.mdb");
  SystemObjects objects = mdb::new_database::Jet4SystemObjects();
  // Maps each catalog id to its object name, filled while the catalog is read, so the
  // access-control rows below can be checked by name.
  std::map<std::int32_t, std::string> names;

  mdb::Table catalog = db.OpenTable("MSysObjects");
  std::vector<mdb::Row> rows = catalog.ReadAll();
  ASSERT_EQ(rows.size(), objects.objects.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& want = objects.objects[i];
    const auto& def = catalog.definition();
    SCOPED_TRACE(want.name);
    auto id = Get<std::int32_t>(rows[i], def, "Id");
    names[id] = std::string(want.name);
    EXPECT_EQ(Get<mdb::Text>(rows[i], def, "Name").utf8, want.name);
    // An object listed with id 0 has no fixed id; its id must equal the page its table starts on,
    // as found in the open file.
    if (want.id == 0) {
      EXPECT_EQ(std::uint32_t(id), db.Find(want.name).table_page);
    } else {
      EXPECT_EQ(id, want.id);
    }
    EXPECT_EQ(Get<std::int32_t>(rows[i], def, "ParentId"), want.parent_id);
    EXPECT_EQ(Get<std::int16_t>(rows[i], def, "Type"), want.type);
    EXPECT_EQ(Get<std::int32_t>(rows[i], def, "Flags"), want.flags);
    EXPECT_EQ(Sid(rows[i], def, "Owner"), want.owner);
  }

  mdb::Table aces = db.OpenTable("MSysACEs");
  rows = aces.ReadAll();
  ASSERT_EQ(rows.size(), objects.aces.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& want = objects.aces[i];
    const auto& def = aces.definition();
    SCOPED_TRACE(i);
    // operator[] yields an empty name for an id not in the catalog, so such a row fails this
    // comparison instead of throwing.
    EXPECT_EQ(names[Get<std::int32_t>(rows[i], def, "ObjectId")], want.object);
    EXPECT_EQ(Sid(rows[i], def, "SID"), want.sid);
    EXPECT_EQ(Get<std::int32_t>(rows[i], def, "ACM"), want.acm);
    EXPECT_EQ(Get<bool>(rows[i], def, "FInheritable"), want.inheritable);
  }
}

// Jet 3 files at hand were written by Access, which adds objects and rights of
// its own; the objects Jet itself writes are there with the same ids, and
// each access-control row names an object and a security id found there.
TEST(NewDatabaseObjectsTest, Jet3RowsUseTheIdsOfTheJet3Files) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdb::Database db = OpenSample("testV1997.mdb");
  SystemObjects objects = mdb::new_database::Jet3SystemObjects();
  mdb::Table catalog = db.OpenTable("MSysObjects");
  // Catalog rows keyed by name; Access adds objects of its own, so rows cannot be matched by
  // position as in the Jet 4 test.
  std::map<std::string, mdb::Row> by_name;
  for (auto& row : catalog.ReadAll()) {
    by_name[Get<mdb::Text>(row, catalog.definition(), "Name").utf8] = row;
  }
  std::map<std::int32_t, std::string> names;
  for (const auto& want : objects.objects) {
    SCOPED_TRACE(want.name);
    // Checked before by_name[] below, which would otherwise insert an empty row for a missing
    // name.
    ASSERT_TRUE(by_name.count(std::string(want.name)));
    const mdb::Row& row = by_name[std::string(want.name)];
    const auto& def = catalog.definition();
    auto id = Get<std::int32_t>(row, def, "Id");
    names[id] = std::string(want.name);
    // Objects with id 0 take their id from a table page, which differs between files, so only
    // fixed ids are compared.
    if (want.id != 0) {
      EXPECT_EQ(id, want.id);
    }
    EXPECT_EQ(Get<std::int32_t>(row, def, "ParentId"), want.parent_id);
    EXPECT_EQ(Get<std::int16_t>(row, def, "Type"), want.type);
    EXPECT_EQ(Get<std::int32_t>(row, def, "Flags"), want.flags);
    EXPECT_EQ(Sid(row, def, "Owner"), want.owner);
  }
  mdb::Table aces = db.OpenTable("MSysACEs");
  // Pairs of object name and security id granted in the file, collected only for objects Jet
  // writes; rights on Access's own objects are left out.
  std::set<std::pair<std::string, std::vector<std::uint8_t>>> granted;
  for (auto& row : aces.ReadAll()) {
    const auto& def = aces.definition();
    auto id = Get<std::int32_t>(row, def, "ObjectId");
    if (names.count(id)) granted.insert({names[id], Sid(row, def, "SID")});
  }
  // Each right Jet writes must be among them; extra rights Access added are allowed, and the
  // rights mask and inheritance flag are not compared here.
  for (const auto& want : objects.aces) {
    EXPECT_TRUE(granted.count({std::string(want.object), want.sid}))
        << want.object << " has no right for that security id in the Jet 3 file";
  }
}

}  // namespace
