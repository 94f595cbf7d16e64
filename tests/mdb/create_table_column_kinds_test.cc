// The kinds of column a design can ask for besides its type: fixed-size
// Text, an auto-GUID Replication ID, a hyperlink Memo and Jet 4 text without
// Unicode compression. Each is stored in the column's flags as Access stores
// it, reads back after reopening, and works for rows; a kind asked of a type
// that cannot have it is refused.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mdb/database.h"
#include "mdb/table/table_design.h"
#include "platform/error.h"
#include "platform/memory_env.h"
#include "support/column_design.h"

namespace {

using mdb::ColumnType;

// Each test gets its own MemoryEnv, so SetUp's Create always starts from an empty file at this
// path.
constexpr const char* kPath = "/kinds.mdb";

using testsupport::Column;

// Plain and Packed differ only in compressed_unicode, which lets the flag checks tell Unicode
// compression apart from the other kinds. The index puts the fixed-size column into a key.
mdb::TableDesign KindsDesign() {
  mdb::TableDesign design{"Kinds", {}, {}};
  mdb::ColumnDesign code = Column("Code", ColumnType::kText, 4);
  code.fixed_length = true;
  mdb::ColumnDesign id = Column("Id", ColumnType::kGuid);
  id.auto_guid = true;
  mdb::ColumnDesign link = Column("Link", ColumnType::kMemo);
  link.hyperlink = true;
  mdb::ColumnDesign plain = Column("Plain", ColumnType::kText, 20);
  plain.compressed_unicode = false;
  design.columns = {code, id, link, plain, Column("Packed", ColumnType::kText, 20)};
  design.indexes = {{"ByCode", {{"Code", true}}, false, false, false}};
  return design;
}

// Open returns a new connection on each call. A temporary from Open() is closed at the end of its
// statement, so a later Open reads back what the file holds.
class ColumnKinds : public ::testing::TestWithParam<mdb::JetVersion> {
 protected:
  mdb::Database Open() { return mdb::Database::Open(env_, kPath, mdb::Access::kReadWrite); }
  void SetUp() override { mdb::Database::Create(env_, kPath, GetParam()); }
  platform::MemoryEnv env_;
};

TEST_P(ColumnKinds, FlagsAreStoredAsAccessStoresThem) {
  // The connection that created the table is gone before the next Open, so the flags checked below
  // come from the stored definition and not from memory.
  Open().CreateTable(KindsDesign());
  mdb::Database db = Open();
  const bool jet4 = GetParam() == mdb::JetVersion::kJet4;
  struct Expected {
    const char* column;
    std::uint8_t flags;
    std::uint8_t ext_flags;
    std::uint16_t length;
  };
  // The Text lengths double under Jet 4 (4 to 8, 20 to 40): the length is counted in bytes at two
  // per character. Under Jet 4, ext_flags is 1 on the text-like columns left compressed and 0 on
  // Plain, the one with compression turned off.
  const Expected cases[] = {
      {"Code", 0x03, std::uint8_t(jet4 ? 1 : 0), std::uint16_t(jet4 ? 8 : 4)},
      {"Id", 0x43, 0, 16},
      {"Link", 0x82, std::uint8_t(jet4 ? 1 : 0), 0},
      {"Plain", 0x02, 0, std::uint16_t(jet4 ? 40 : 20)},
      {"Packed", 0x02, std::uint8_t(jet4 ? 1 : 0), std::uint16_t(jet4 ? 40 : 20)},
  };
  mdb::Table table = db.OpenTable("Kinds");
  const mdb::TableDefinition& definition = table.definition();
  for (const Expected& c : cases) {
    const auto at = definition.FindColumn(c.column);
    ASSERT_TRUE(at) << c.column;
    const mdb::ColumnDefinition& column = definition.columns[*at];
    EXPECT_EQ(column.flags, c.flags) << c.column;
    EXPECT_EQ(column.ext_flags, c.ext_flags) << c.column;
    EXPECT_EQ(column.length, c.length) << c.column;
  }
}

TEST_P(ColumnKinds, RowsKeepTheirTextAndEachNewRowGetsItsOwnGuid) {
  Open().CreateTable(KindsDesign());
  // Collecting the three generated GUIDs in a set lets duplicates show up as a smaller size.
  std::set<std::array<std::uint8_t, 16>> guids;
  // Text a Jet 3 file's code page (1252) holds, and beyond it for Jet 4.
  const std::string packed = GetParam() == mdb::JetVersion::kJet4 ? "Ωμέγα" : "àéîõü";
  const mdb::Guid given{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  {
    mdb::Database db = Open();
    mdb::Table table = db.OpenTable("Kinds");
    // Each of these three rows passes Null for Id, so the auto-GUID column must make a value of
    // its own.
    for (const char* code : {"AB", "ABCD", "B"})
      table.Insert({mdb::Text{code}, mdb::Null{}, mdb::Memo{"#http://x#"}, mdb::Text{"Grüße"},
                    mdb::Text{packed}});
    // A GUID given for the column is kept, as a rebuilt table needs it.
    table.Insert({mdb::Text{"C"}, given, mdb::Null{}, mdb::Null{}, mdb::Null{}});
  }
  // The inner scope has closed its connection, so these rows are read back from the file.
  mdb::Database db = Open();
  std::vector<mdb::Row> rows = db.OpenTable("Kinds").ReadAll();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t r = 0; r < 3; ++r) {
    const auto* guid = std::get_if<mdb::Guid>(&rows[r][1]);
    ASSERT_NE(guid, nullptr) << "row " << r;
    // Bytes 6 and 7 print as the third group with byte 7 first (67 10 gives 1067). So byte 7's
    // high nibble is that group's first hex digit, which is 4 here.
    EXPECT_EQ(guid->bytes[7] >> 4, 4) << "a random (version 4) GUID";
    guids.insert(guid->bytes);
    EXPECT_EQ(std::get<mdb::Text>(rows[r][3]).utf8, "Grüße");
    EXPECT_EQ(std::get<mdb::Text>(rows[r][4]).utf8, packed);
  }
  EXPECT_EQ(guids.size(), 3u) << "each new row has a GUID of its own";
  EXPECT_EQ(std::get<mdb::Guid>(rows[3][1]).bytes, given.bytes);
  // A fixed-size Text value fills the column with blanks.
  EXPECT_EQ(std::get<mdb::Text>(rows[0][0]).utf8.substr(0, 2), "AB");
  // A four-character code fills the column completely, so it compares whole with no blanks after
  // it.
  EXPECT_EQ(std::get<mdb::Text>(rows[1][0]).utf8, "ABCD");
}

TEST_P(ColumnKinds, AKindOfAnotherTypeIsRefused) {
  struct Case {
    const char* what;
    mdb::ColumnDesign column;
  };
  // Each case pairs a kind with a type that cannot have it.
  mdb::ColumnDesign fixed_number = Column("N", ColumnType::kLong);
  fixed_number.fixed_length = true;
  mdb::ColumnDesign guid_text = Column("T", ColumnType::kText, 10);
  guid_text.auto_guid = true;
  mdb::ColumnDesign link_text = Column("L", ColumnType::kText, 10);
  link_text.hyperlink = true;
  const Case cases[] = {
      {"fixed Long", fixed_number}, {"auto-GUID Text", guid_text}, {"hyperlink Text", link_text}};
  // Each attempt uses a fresh connection. Because every case is refused, the name Bad is still
  // free for the next one.
  for (const Case& c : cases) {
    try {
      Open().CreateTable({"Bad", {c.column}, {}});
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), 5) << c.what;
    }
  }
}

// The suffix names each instance Jet3 or Jet4 in the test output.
INSTANTIATE_TEST_SUITE_P(Versions, ColumnKinds,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

}  // namespace
