// Renaming a column's block in the stored properties Access wrote for a
// table: the block gets the new name, every other byte stays.

#include "mdb/schema/property_map.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/support/write_copy.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/text/name_encoding.h"
#include "support/shared_data.h"
#include "support/test_names.h"

namespace {

// Returns the LvProp bytes of the first MSysObjects row whose Name equals object exactly and whose
// LvProp holds an Ole value. With no such row it returns an empty vector, and the test stops on
// that.
std::vector<std::byte> StoredProperties(mdb::Database& db, const std::string& object) {
  mdb::Table objects = db.OpenTable("MSysObjects");
  const std::size_t name = *objects.definition().FindColumn("Name");
  const std::size_t props = *objects.definition().FindColumn("LvProp");
  for (const mdb::Row& row : objects.ReadAll()) {
    const auto* text = std::get_if<mdb::Text>(&row[name]);
    const auto* blob = std::get_if<mdb::Ole>(&row[props]);
    if (text && text->utf8 == object && blob) return blob->bytes;
  }
  return {};
}

// Gives the offset of needle's first occurrence in hay, or std::string::npos when it is absent.
std::size_t Find(const std::vector<std::byte>& hay, const std::vector<std::byte>& needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
  return it == hay.end() ? std::string::npos : static_cast<std::size_t>(it - hay.begin());
}

struct Case {
  const char* file;
  const char* stored;  // the column's name as stored
  // This is the name handed to RenamePropertyBlock. The third case passes "a" for a block stored
  // as "A" and still expects a rename; renaming back uses stored, so the bytes return exactly.
  const char* from;
  const char* to;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file << " " << c.from << " -> " << c.to;
}

class PropertyBlockRename : public ::testing::TestWithParam<Case> {};

TEST_P(PropertyBlockRename, RenamesOnlyTheColumnsBlock) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Case& c = GetParam();
  mdbtest::WritableCopy copy(c.file);
  mdb::Database db = copy.Open(mdb::Access::kRead);
  const std::vector<std::byte> blob = StoredProperties(db, "Table1");
  ASSERT_FALSE(blob.empty());
  // Names are encoded per file format, so every size difference below counts encoded bytes, not
  // characters.
  const std::vector<std::byte> old_name = mdb::EncodeName(db.format(), c.stored);
  const std::vector<std::byte> new_name = mdb::EncodeName(db.format(), c.to);

  // The name part: 32-bit length, 16-bit name length, name.
  std::vector<std::byte> old_part(6);
  // Only low bytes are set and the rest stay zero, so a name of n bytes gives 6 + n at offset 0
  // and n at offset 4; for example, 2 bytes give 8 and 2.
  old_part[0] = std::byte(6 + old_name.size());
  old_part[4] = std::byte(old_name.size());
  old_part.insert(old_part.end(), old_name.begin(), old_name.end());
  // at is where the name part starts, so its name begins at at + 6, and the six bytes before at
  // are the enclosing chunk's header.
  const std::size_t at = Find(blob, old_part);
  ASSERT_NE(at, std::string::npos);

  std::optional<std::vector<std::byte>> renamed =
      mdb::RenamePropertyBlock(blob, db.format(), c.from, c.to);
  ASSERT_TRUE(renamed.has_value());
  // The map grows or shrinks by exactly the encoded length difference; for example, "B" to
  // "Renamed B" adds the encoded bytes of eight characters.
  ASSERT_EQ(renamed->size(), blob.size() + new_name.size() - old_name.size());
  // Bytes before the chunk and after the name are Access's.
  const std::size_t chunk = at - 6;
  EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + chunk, renamed->begin()));
  // Everything after the old name must reappear after the new one, shifted by the length
  // difference.
  EXPECT_TRUE(std::equal(blob.begin() + at + old_part.size(), blob.end(),
                         renamed->begin() + at + 6 + new_name.size()));
  EXPECT_TRUE(std::equal(new_name.begin(), new_name.end(), renamed->begin() + at + 6));
  // Reads a little-endian 32-bit value at offset i.
  const auto u32 = [](const std::vector<std::byte>& b, std::size_t i) {
    return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8 | std::uint32_t(b[i + 2]) << 16 |
           std::uint32_t(b[i + 3]) << 24;
  };
  // The chunk's length field moves by the same difference, and the name part's length becomes 6
  // plus the new name's bytes.
  EXPECT_EQ(u32(*renamed, chunk), u32(blob, chunk) + new_name.size() - old_name.size());
  EXPECT_EQ(u32(*renamed, at), 6 + new_name.size());
  // Renaming back gives Access's bytes again.
  EXPECT_EQ(mdb::RenamePropertyBlock(*renamed, db.format(), c.to, c.stored), blob);
}

INSTANTIATE_TEST_SUITE_P(Samples, PropertyBlockRename,
                         ::testing::Values(Case{"testV1997.mdb", "B", "B", "Renamed B"},
                                           Case{"testV2000.mdb", "C", "C", "Ç longer name"},
                                           Case{"testV2000.mdb", "A", "a", "Z"}),
                         [](const auto& info) {
                           // The raw text holds spaces, dots and a non-ASCII letter, so it goes
                           // through testsupport::TestName before gtest uses it as a name.
                           return testsupport::TestName(std::string(info.param.file) + " " +
                                                        info.param.from + " to " + info.param.to);
                         });

// Each input below must yield an empty optional instead of a rewritten map.
TEST(PropertyBlockRename, LeavesOtherBlobsAlone) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("testV2000.mdb");
  mdb::Database db = copy.Open(mdb::Access::kRead);
  const std::vector<std::byte> blob = StoredProperties(db, "Table1");
  EXPECT_FALSE(mdb::RenamePropertyBlock(blob, db.format(), "NoSuchColumn", "X"));
  // A Jet 3 map is not read as a Jet 4 one.
  EXPECT_FALSE(mdb::RenamePropertyBlock(blob, mdb::kJet3Format, "A", "X"));
  std::vector<std::byte> truncated(blob.begin(), blob.begin() + 40);
  EXPECT_FALSE(mdb::RenamePropertyBlock(truncated, db.format(), "A", "X"));
  // Overwrites bytes 4 and 5 with 0xFF; the call must refuse this copy rather than read it.
  std::vector<std::byte> bad_length = blob;
  bad_length[4] = std::byte{0xFF};
  bad_length[5] = std::byte{0xFF};
  EXPECT_FALSE(mdb::RenamePropertyBlock(bad_length, db.format(), "A", "X"));
}

}  // namespace
