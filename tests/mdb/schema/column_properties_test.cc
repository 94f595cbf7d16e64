// Column rules read from a table's stored properties: the values Access
// wrote in the samples, and blobs that do not parse leave Jet's defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdb/schema/column_properties.h"
#include "mdb/support/write_copy.h"

namespace {

// A Jet 4 property blob: names chunk, one column chunk for column "B" with
// AllowZeroLength = Yes and Required = Yes.
std::vector<std::byte> Blob() {
  std::vector<std::byte> b;
  auto u16 = [&](std::size_t v) {
    b.push_back(static_cast<std::byte>(v & 0xFF));
    b.push_back(static_cast<std::byte>(v >> 8));
  };
  auto u32 = [&](std::size_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto utf16 = [&](const std::string& s) {
    u16(s.size() * 2);
    for (char c : s) u16(static_cast<unsigned char>(c));
  };
  for (char c : std::string("MR2")) b.push_back(static_cast<std::byte>(c));
  b.push_back(std::byte{0});
  const std::vector<std::string> names{"AllowZeroLength", "Required"};
  std::size_t names_size = 6;
  for (const auto& n : names) names_size += 2 + n.size() * 2;
  u32(names_size);
  u16(0x80);
  for (const auto& n : names) utf16(n);
  const std::size_t name_part = 6 + 2;  // "B" in UTF-16
  const std::size_t entries = 2 * (8 + 1);
  u32(6 + name_part + entries);
  u16(0x01);
  u32(name_part);
  utf16("B");
  for (std::size_t index = 0; index < 2; ++index) {
    u16(9);
    b.push_back(std::byte{0});  // DDL flag
    b.push_back(std::byte{1});  // Yes/No
    u16(index);
    u16(1);
    b.push_back(std::byte{0xFF});
  }
  return b;
}

mdb::TableDefinition TwoColumns() {
  mdb::TableDefinition table;
  table.columns.resize(2);
  table.columns[0].name = "A";
  table.columns[1].name = "B";
  return table;
}

TEST(ColumnProperties, SetsTheRulesOfTheNamedColumn) {
  mdb::TextCodec text(mdb::kJet4Format, 1252);
  mdb::TableDefinition table = TwoColumns();
  mdb::ApplyColumnProperties(Blob(), text, table);
  EXPECT_FALSE(table.columns[0].allow_zero_length);
  EXPECT_FALSE(table.columns[0].required);
  EXPECT_TRUE(table.columns[1].allow_zero_length);
  EXPECT_TRUE(table.columns[1].required);
}

// Every cut of the blob and every corrupted length byte parses to defaults
// or to the full rules, never reads outside the blob.
TEST(ColumnProperties, DamagedBlobsAreIgnored) {
  mdb::TextCodec text(mdb::kJet4Format, 1252);
  const std::vector<std::byte> blob = Blob();
  for (std::size_t cut = 0; cut < blob.size(); ++cut) {
    mdb::TableDefinition table = TwoColumns();
    mdb::ApplyColumnProperties(std::span(blob).first(cut), text, table);
    EXPECT_FALSE(table.columns[0].allow_zero_length) << cut;
  }
  for (std::size_t at = 0; at < blob.size(); ++at) {
    for (std::byte value : {std::byte{0x00}, std::byte{0x7F}, std::byte{0xFF}}) {
      std::vector<std::byte> damaged = blob;
      damaged[at] = value;
      mdb::TableDefinition table = TwoColumns();
      mdb::ApplyColumnProperties(damaged, text, table);
      EXPECT_FALSE(table.columns[0].required) << at;
    }
  }
}

// What mdb-prop shows for the samples.
TEST(ColumnProperties, ReadFromTheSamples) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Expect {
    std::string sample, table, column;
    bool allow_zero_length, required;
  };
  for (const Expect& e : {Expect{"testV2000.mdb", "Table1", "A", false, false},
                          Expect{"testV2000.mdb", "Table2", "column2", true, false},
                          Expect{"testV1997.mdb", "Table2", "column7", true, false},
                          Expect{"fixedTextTestV2000.mdb", "users", "c_user_name", false, true},
                          Expect{"indexTestV1997.mdb", "Table1", "data", true, false}}) {
    SCOPED_TRACE(e.sample + " " + e.table + "." + e.column);
    mdbtest::WritableCopy copy(e.sample);
    mdb::Database db = copy.Open(mdb::Access::kRead);
    mdb::Table table = db.OpenTable(e.table);
    const auto& column =
        table.definition().columns.at(table.definition().FindColumn(e.column).value());
    EXPECT_EQ(column.allow_zero_length, e.allow_zero_length);
    EXPECT_EQ(column.required, e.required);
  }
}

}  // namespace
