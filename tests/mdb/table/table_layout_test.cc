// A new table's definition is laid out the way Access laid out sample
// tables of the same columns and indexes; descriptions Jet would refuse are
// refused with the numbers DAO users know.

#include "mdb/table/table_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/schema/catalog.h"
#include "mdb/support/write_copy.h"
#include "mdb/table/table_definition_writer.h"
#include "platform/error.h"
#include "support/failure_matchers.h"
#include "support/shared_data.h"
#include "support/test_names.h"

namespace {

// The TableDesign a DAO program gives for a table Access wrote: columns in stored
// order, indexes in the order of their numbers.
mdb::TableDesign DesignOf(const std::string& name, const mdb::TableDefinition& def, bool jet4) {
  mdb::TableDesign design;
  design.name = name;
  for (const mdb::ColumnDefinition& c : def.columns) {
    mdb::ColumnDesign column;
    column.name = c.name;
    column.type = c.type;
    // Design sizes for Jet 4 text are half the stored length, so a stored 100 gives size 50. Other
    // types and Jet 3 text keep the stored length.
    column.size = (c.type == mdb::ColumnType::kText && jet4) ? c.length / 2 : c.length;
    column.autonumber = c.autonumber();
    column.precision = c.precision;
    column.scale = c.scale;
    design.columns.push_back(column);
  }
  // Sorts a copy by number, because the design lists indexes in the order of their numbers and the
  // definition's logical list need not be in that order.
  std::vector<mdb::LogicalIndex> by_number = def.logical_indexes;
  std::sort(by_number.begin(), by_number.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  for (const mdb::LogicalIndex& l : by_number) {
    const mdb::PhysicalIndex& p = def.physical_indexes.at(l.physical);
    mdb::IndexDesign index;
    index.name = l.name;
    for (const mdb::IndexColumn& c : p.columns) {
      // The index column holds a position in def.columns. It is mapped back to the column's name,
      // because a design names its columns.
      index.columns.push_back({def.columns.at(c.column).name, c.ascending});
    }
    // Primary comes from the logical index's kind, while unique and ignore_nulls come from the
    // physical index it points to.
    index.primary = l.kind == mdb::IndexKind::kPrimaryKey;
    index.unique = p.unique();
    index.ignore_nulls = p.ignore_nulls();
    design.indexes.push_back(index);
  }
  return design;
}

// Takes over what depends on the table's life, not its layout: pages, row
// and key counts.
void TakePagesAndCounts(const mdb::TableDefinition& real, mdb::TableDefinition& made) {
  made.page = real.page;
  made.row_count = real.row_count;
  made.next_autonumber = real.next_autonumber;
  made.owned_pages = real.owned_pages;
  made.free_space_pages = real.free_space_pages;
  // Runs to the smaller count, so a made definition with fewer or more physical indexes than the
  // real one is not indexed out of range. That difference still shows in the encoded size.
  for (std::size_t i = 0; i < std::min(made.physical_indexes.size(), real.physical_indexes.size());
       ++i) {
    made.physical_indexes[i].usage_map = real.physical_indexes[i].usage_map;
    made.physical_indexes[i].root_page = real.physical_indexes[i].root_page;
    made.physical_indexes[i].entry_count = real.physical_indexes[i].entry_count;
  }
  for (std::size_t i = 0; i < std::min(made.long_value_maps.size(), real.long_value_maps.size());
       ++i) {
    made.long_value_maps[i].owned_pages = real.long_value_maps[i].owned_pages;
    made.long_value_maps[i].free_space_pages = real.long_value_maps[i].free_space_pages;
  }
}

struct AccessTable {
  const char* file;
  const char* table;
  const char* shows;
};

void PrintTo(const AccessTable& c, std::ostream* os) {
  *os << c.file << " " << c.table;
}

class TableLayoutMatchesAccess : public ::testing::TestWithParam<AccessTable> {};

TEST_P(TableLayoutMatchesAccess, SameDefinitionBytes) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const AccessTable& c = GetParam();
  mdbtest::WritableCopy copy(c.file);
  mdb::Database db = copy.Open(mdb::Access::kRead);
  const mdb::TableDefinition real =
      mdb::ReadTableDefinition(db.pager(), db.text(), db.Find(c.table).table_page);
  // The catalog's definition and the header code page give the column locale. With it, the new
  // definition's text columns get the same locale as those Access wrote.
  const mdb::TableDefinition catalog =
      mdb::ReadTableDefinition(db.pager(), db.text(), mdb::kCatalogPage);
  mdb::TableDefinition made =
      mdb::NewTableDefinition(DesignOf(c.table, real, db.format().jet4()), db.format(),
                              mdb::ColumnLocaleOf(catalog, db.header().code_page));
  // Done before encoding, so the byte comparison covers only what NewTableDefinition laid out.
  TakePagesAndCounts(real, made);
  const std::vector<std::byte> expected = mdb::EncodeTableDefinition(real, db.format());
  const std::vector<std::byte> actual = mdb::EncodeTableDefinition(made, db.format());
  // ASSERT stops the test here, so the byte loop reads only within both vectors. The shows text
  // names what the sample table tests.
  ASSERT_EQ(actual.size(), expected.size()) << c.shows;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Reports every differing byte with its position rather than stopping at the first one.
    EXPECT_EQ(actual[i], expected[i])
        << c.file << " " << c.table << " (" << c.shows << "): byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, TableLayoutMatchesAccess,
    ::testing::Values(AccessTable{"testV1997.mdb", "Table3", "Jet 3 columns of several types"},
                      AccessTable{"testV2000.mdb", "Table2",
                                  "89 columns, five indexes, two definition pages"},
                      AccessTable{"testIndexCodesV1997.mdb", "Table11", "Jet 3 text index"},
                      AccessTable{"testIndexCodesV1997.mdb", "Table12_asc_desc",
                                  "two-column index, one descending"}),
    [](const auto& info) {
      // Joins file and table, then passes the result through TestName, which gives the name each
      // instantiated case is listed under.
      return testsupport::TestName(std::string(info.param.file) + " " + info.param.table);
    });

// This is a valid baseline. Each refusal case below changes exactly one thing in a fresh copy of
// it.
mdb::TableDesign SmallDesign() {
  mdb::TableDesign design;
  design.name = "Presets";
  design.columns = {{.name = "Id", .type = mdb::ColumnType::kLong, .autonumber = true},
                    {.name = "Name", .type = mdb::ColumnType::kText, .size = 40},
                    {.name = "Note", .type = mdb::ColumnType::kMemo}};
  design.indexes = {{.name = "PrimaryKey", .columns = {{"Id", true}}, .primary = true}};
  return design;
}

struct Refusal {
  const char* what;
  std::function<void(mdb::TableDesign&)> change;
  std::int32_t number;
};

TEST(TableLayout, RefusesWhatJetRefuses) {
  // Expected failure numbers: 3125 for bad names, 3191 for a name used twice, 3265 for an index on
  // an unknown column, and 5 for the other refused designs.
  const std::vector<Refusal> cases = {
      {"empty table name", [](auto& s) { s.name = ""; }, 3125},
      {"table name with a dot", [](auto& s) { s.name = "a.b"; }, 3125},
      {"table name with a bracket", [](auto& s) { s.name = "a[1]"; }, 3125},
      {"leading space", [](auto& s) { s.name = " x"; }, 3125},
      {"control character", [](auto& s) { s.columns[1].name = "a\tb"; }, 3125},
      {"65 characters", [](auto& s) { s.name = std::string(65, 'x'); }, 3125},
      {"column name with !", [](auto& s) { s.columns[2].name = "Note!"; }, 3125},
      {"column twice, case differs", [](auto& s) { s.columns[2].name = "NAME"; }, 3191},
      {"index twice",
       [](auto& s) {
         // The name differs from the existing PrimaryKey only in case, yet it is refused as a
         // duplicate, so index names are compared without regard to case.
         s.indexes.push_back({.name = "primarykey", .columns = {{"Name", true}}});
       },
       3191},
      {"two primary keys",
       [](auto& s) {
         s.indexes.push_back({.name = "P2", .columns = {{"Name", true}}, .primary = true});
       },
       5},
      {"index on no column", [](auto& s) { s.indexes[0].columns[0].column = "Nope"; }, 3265},
      {"no columns", [](auto& s) { s.columns.clear(); }, 5},
      {"text of 256", [](auto& s) { s.columns[1].size = 256; }, 5},
      {"autonumber text", [](auto& s) { s.columns[1].autonumber = true; }, 5},
      {"index on a memo", [](auto& s) { s.indexes[0].columns[0].column = "Note"; }, 5},
  };
  // Each case changes a new SmallDesign, so changes never pile up from one case to the next.
  for (const Refusal& c : cases) {
    mdb::TableDesign design = SmallDesign();
    c.change(design);
    EXPECT_THAT([&] { mdb::NewTableDefinition(design, mdb::kJet4Format, {}); },
                testsupport::ThrowsFailure(c.number))
        << c.what;
  }
  // The unchanged design must be accepted, so each refusal above is due to its own change.
  EXPECT_NO_THROW(mdb::NewTableDefinition(SmallDesign(), mdb::kJet4Format, {}));
  mdb::TableDesign long_name = SmallDesign();
  // Sixty-four characters are accepted (here with the Jet 3 format), in contrast to the
  // 65-character name refused above.
  long_name.name = std::string(64, 'x');
  EXPECT_NO_THROW(mdb::NewTableDefinition(long_name, mdb::kJet3Format, {}));
}

}  // namespace
