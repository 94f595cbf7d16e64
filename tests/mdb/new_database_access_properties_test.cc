// A database made as Access makes one carries the properties Access writes:
// MSysDb's AccessVersion (by which other programs tell an Access 97 from an
// Access 2000 file) and the documents SummaryInfo and UserDefined of the
// Databases container, whose property records other writers extend. Each
// object's property names, types and the version are those of a new
// database Access wrote; the file checks clean. Made by the Jet engine
// alone, a database has none of them, as one made through ADOX.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

constexpr const char* kPath = "/Plant Line 3.mdb";
const char* const kDocumentObjects[] = {"MSysDb", "SummaryInfo", "UserDefined"};

struct StoredProperty {
  std::string name;  // as stored: UTF-16LE (Jet 4) or single bytes (Jet 3)
  int type = 0;
  std::string value;

  bool operator==(const StoredProperty&) const = default;
};

std::uint32_t U32(const std::vector<std::byte>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | std::to_integer<std::uint32_t>(b.at(at + i));
  return v;
}
std::uint16_t U16(const std::vector<std::byte>& b, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<int>(b.at(at)) |
                                    std::to_integer<int>(b.at(at + 1)) << 8);
}
std::string Text(const std::vector<std::byte>& b, std::size_t at, std::size_t n) {
  std::string out(n, '\0');
  std::memcpy(out.data(), b.data() + at, n);
  return out;
}

// The properties of the object's own block (names resolved), in stored order.
std::vector<StoredProperty> ObjectProperties(const std::vector<std::byte>& blob) {
  std::vector<std::string> names;
  std::vector<StoredProperty> out;
  for (std::size_t at = 4; at + 6 <= blob.size();) {
    const std::uint32_t length = U32(blob, at);
    const std::uint16_t type = U16(blob, at + 4);
    const std::size_t end = at + length;
    if (type == 0x80) {
      for (std::size_t p = at + 6; p < end; p += 2 + U16(blob, p))
        names.push_back(Text(blob, p + 2, U16(blob, p)));
    } else if (type == 0x00) {
      for (std::size_t p = at + 6 + U32(blob, at + 6); p < end; p += U16(blob, p))
        out.push_back({names.at(U16(blob, p + 4)), std::to_integer<int>(blob.at(p + 3)),
                       Text(blob, p + 8, U16(blob, p + 6))});
    }
    at = end;
  }
  return out;
}

struct CatalogDocument {
  std::int32_t parent = 0;
  std::int16_t type = 0;
  std::vector<StoredProperty> properties;
};

std::map<std::string, CatalogDocument> Documents(mdb::Database& db) {
  mdb::Table objects = db.OpenTable("MSysObjects");
  const auto& d = objects.definition();
  const std::size_t name = *d.FindColumn("Name"), parent = *d.FindColumn("ParentId"),
                    type = *d.FindColumn("Type"), props = *d.FindColumn("LvProp");
  std::map<std::string, CatalogDocument> out;
  for (const mdb::Row& row : objects.ReadAll()) {
    const std::string object = std::get<mdb::Text>(row[name]).utf8;
    if (std::find(std::begin(kDocumentObjects), std::end(kDocumentObjects), object) ==
        std::end(kDocumentObjects))
      continue;
    CatalogDocument& doc = out[object];
    doc.parent = std::get<std::int32_t>(row[parent]);
    doc.type = std::get<std::int16_t>(row[type]);
    if (const auto* blob = std::get_if<mdb::Ole>(&row[props]))
      doc.properties = ObjectProperties(blob->bytes);
  }
  return out;
}

std::string Encoded(const std::string& ascii, bool jet4) {
  if (!jet4) return ascii;
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out;
}

struct Sample {
  mdb::JetVersion version;
  const char* file;  // a new database as Access writes it
};

class AccessProperties : public ::testing::TestWithParam<Sample> {};

TEST_P(AccessProperties, AreThoseOfANewAccessDatabaseAndCheckClean) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const bool jet4 = GetParam().version == mdb::JetVersion::kJet4;
  const auto path = testsupport::AccessDataDir() / GetParam().file;
  mdb::Database sample =
      mdb::Database::Open(testsupport::MakeMemoryFile(testsupport::LoadBytes(path)), path.string());
  platform::MemoryEnv env;
  mdb::Database::Create(env, kPath, GetParam().version, mdb::Database::Maker::kAccess);
  mdb::Database made = mdb::Database::Open(env, kPath);
  for (const mdb::Finding& finding : mdb::CheckDatabase(made))
    ADD_FAILURE() << finding.object << ": " << finding.problem;

  const auto theirs = Documents(sample);
  const auto ours = Documents(made);
  ASSERT_EQ(ours.size(), std::size(kDocumentObjects));
  for (const auto& [object, doc] : ours) {
    const CatalogDocument& want = theirs.at(object);
    EXPECT_EQ(doc.parent, want.parent) << object;
    EXPECT_EQ(doc.type, want.type) << object;
    ASSERT_EQ(doc.properties.size(), want.properties.size()) << object;
    for (std::size_t i = 0; i < doc.properties.size(); ++i) {
      EXPECT_EQ(doc.properties[i].name, want.properties[i].name) << object;
      EXPECT_EQ(doc.properties[i].type, want.properties[i].type) << object;
    }
  }
  // The version is the sample's own; the title is the file's name.
  EXPECT_EQ(ours.at("MSysDb").properties.at(0), theirs.at("MSysDb").properties.at(0));
  EXPECT_EQ(ours.at("MSysDb").properties.at(0).value, Encoded(jet4 ? "08.50" : "07.53", jet4));
  EXPECT_EQ(ours.at("SummaryInfo").properties.at(0).value, Encoded("Plant Line 3", jet4));
  EXPECT_EQ(ours.at("UserDefined").properties, theirs.at("UserDefined").properties);
}

TEST_P(AccessProperties, AreNotThereWhenTheJetEngineMakesTheDatabase) {
  platform::MemoryEnv env;
  mdb::Database::Create(env, kPath, GetParam().version);
  mdb::Database made = mdb::Database::Open(env, kPath);
  const auto ours = Documents(made);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_TRUE(ours.at("MSysDb").properties.empty());
}

// A file name a Jet 3 title cannot hold leaves the title empty; the database
// is made all the same.
TEST(AccessPropertiesTitle, ANameOutsideTheCodePageLeavesTheTitleEmpty) {
  platform::MemoryEnv env;
  mdb::Database::Create(env, "/Ωμέγα.mdb", mdb::JetVersion::kJet3, mdb::Database::Maker::kAccess);
  mdb::Database made = mdb::Database::Open(env, "/Ωμέγα.mdb");
  EXPECT_EQ(Documents(made).at("SummaryInfo").properties.at(0).value, "");
  EXPECT_TRUE(mdb::CheckDatabase(made).empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, AccessProperties,
                         ::testing::Values(Sample{mdb::JetVersion::kJet3, "delTestV1997.mdb"},
                                           Sample{mdb::JetVersion::kJet4, "empty2000.mdb"}),
                         [](const auto& info) {
                           return info.param.version == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

}  // namespace
