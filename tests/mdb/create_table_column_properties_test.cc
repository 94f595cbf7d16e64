// AllowZeroLength and Required of a new table's columns are stored with the
// table: a new connection to the file gets them back, mdbtools reads them,
// the entries are the ones Access writes, a renamed column keeps them, and
// a damaged property blob leaves the table usable with Jet's defaults.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/support/write_copy.h"
#include "mdb/table/table_design.h"
#include "platform/error.h"
#include "platform/memory_env.h"
#include "support/jet_version_printer.h"
#include "support/require_mdbtools.h"
#include "support/run_on_file.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace {

using mdb::ColumnType;

constexpr const char* kPath = "/new.mdb";
constexpr const char* kTable = "Settings";

// Only Text gets a size (20). Memo and Long keep 0.
mdb::ColumnDesign Column(const char* name, ColumnType type, bool allow_zero_length, bool required) {
  mdb::ColumnDesign c;
  c.name = name;
  c.type = type;
  c.size = type == ColumnType::kText ? 20 : 0;
  c.allow_zero_length = allow_zero_length;
  c.required = required;
  return c;
}

// Every combination of the two properties, on text, memo and a number, and
// a name that is not ASCII.
mdb::TableDesign FlaggedDesign() {
  // Each property is set on exactly three columns: Empty, Both and Größe allow zero length;
  // Needed, Both and Count are required. AreThoseAccessWrites relies on those counts.
  return {kTable,
          {Column("Plain", ColumnType::kText, false, false),
           Column("Empty", ColumnType::kText, true, false),
           Column("Needed", ColumnType::kText, false, true),
           Column("Both", ColumnType::kMemo, true, true),
           Column("Count", ColumnType::kLong, false, true),
           Column("Größe", ColumnType::kText, true, false)},
          {}};
}

// Every Open is a new connection to the same in-memory file. CreateTable closes its connection
// before returning, so the design is written before anyone reopens the file.
class NewFile {
 public:
  explicit NewFile(mdb::JetVersion version) { mdb::Database::Create(env, kPath, version); }
  mdb::Database Open() { return mdb::Database::Open(env, kPath, mdb::Access::kReadWrite); }
  void CreateTable(const mdb::TableDesign& design) { Open().CreateTable(design); }
  platform::MemoryEnv env;
};

// The LvProp of an object's catalog row; empty when it is Null.
std::vector<std::byte> StoredProperties(mdb::Database& db, const std::string& object) {
  mdb::Table objects = db.OpenTable("MSysObjects");
  const std::size_t name = *objects.definition().FindColumn("Name");
  const std::size_t props = *objects.definition().FindColumn("LvProp");
  // The name must match exactly. The first matching row that has a blob wins, and a Null LvProp
  // falls through to the empty result.
  for (const mdb::Row& row : objects.ReadAll()) {
    const auto* text = std::get_if<mdb::Text>(&row[name]);
    const auto* blob = std::get_if<mdb::Ole>(&row[props]);
    if (text && text->utf8 == object && blob) return blob->bytes;
  }
  return {};
}

// A row with an accepted value in every column.
mdb::Row GoodRow(const mdb::Table& table) {
  // No column refuses these values: none is empty or Null, and "t" fits every 20-character Text
  // column. Any refusal therefore comes from the one column a case changes.
  mdb::Row row;
  for (const mdb::ColumnDefinition& c : table.definition().columns) {
    if (c.type == ColumnType::kLong) {
      row.push_back(std::int32_t{7});
    } else if (c.type == ColumnType::kMemo) {
      row.push_back(mdb::Memo{"m"});
    } else {
      row.push_back(mdb::Text{"t"});
    }
  }
  return row;
}

mdb::Value EmptyOf(ColumnType type) {
  // A Memo column gets a Memo value, so the empty string is tested in that column's own type.
  if (type == ColumnType::kMemo) return mdb::Memo{""};
  return mdb::Text{""};
}

class StoredColumnProperties : public ::testing::TestWithParam<mdb::JetVersion> {};

TEST_P(StoredColumnProperties, ANewConnectionGetsThemBack) {
  // The file is written and closed by one connection and read by another, so these values must
  // come from the stored blob.
  NewFile file(GetParam());
  file.CreateTable(FlaggedDesign());
  mdb::Database db = file.Open();
  mdb::Table table = db.OpenTable(kTable);
  for (const mdb::ColumnDesign& design : FlaggedDesign().columns) {
    SCOPED_TRACE(design.name);
    const auto& column = table.definition().columns.at(*table.definition().FindColumn(design.name));
    EXPECT_EQ(column.allow_zero_length, design.allow_zero_length);
    EXPECT_EQ(column.required, design.required);
  }

  struct Case {
    const char* column;
    bool empty;          // "" (else Null)
    std::int32_t error;  // 0: accepted
  };
  // The cases trace the rules. "" in a column without AllowZeroLength gives 3315 (Plain, Needed).
  // Null in a Required column gives 3314 (Needed, Both, Count). Both accepts "" even though it is
  // required, because it allows zero length.
  const Case cases[] = {
      {"Plain", true, 3315},  {"Empty", true, 0},     {"Größe", true, 0},  {"Both", true, 0},
      {"Needed", true, 3315}, {"Plain", false, 0},    {"Empty", false, 0}, {"Needed", false, 3314},
      {"Both", false, 3314},  {"Count", false, 3314},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + (c.empty ? " \"\"" : " Null"));
    const std::size_t at = *table.definition().FindColumn(c.column);
    mdb::Row row = GoodRow(table);
    // Starting from GoodRow leaves the column under test as the only possible cause of refusal.
    row[at] = c.empty ? EmptyOf(table.definition().columns[at].type) : mdb::Value{mdb::Null{}};
    std::int32_t error = 0;
    std::optional<mdb::RowPointer> stored;
    try {
      // When Insert throws, stored stays empty and the read-back check is skipped.
      stored = table.Insert(row);
    } catch (const platform::Failure& f) {
      error = f.number();
    }
    EXPECT_EQ(error, c.error);
    if (stored) {
      EXPECT_EQ(table.ReadRow(*stored), row);  // "" stays "", not Null
    }
  }
}

TEST_P(StoredColumnProperties, ATableWithoutThemHasNoPropertyBlob) {
  NewFile file(GetParam());
  mdb::TableDesign design = FlaggedDesign();
  // With both properties off on every column, there is nothing to store, so the catalog row's
  // LvProp is expected to be Null.
  for (mdb::ColumnDesign& c : design.columns) c.allow_zero_length = c.required = false;
  file.CreateTable(design);
  mdb::Database db = file.Open();
  EXPECT_TRUE(StoredProperties(db, kTable).empty());
  mdb::Table table = db.OpenTable(kTable);
  for (const mdb::ColumnDefinition& c : table.definition().columns) {
    EXPECT_FALSE(c.allow_zero_length || c.required) << c.name;
  }
}

TEST_P(StoredColumnProperties, ARenamedColumnKeepsThem) {
  NewFile file(GetParam());
  file.CreateTable(FlaggedDesign());
  // The column is stored as Empty; the rename finds it by a name that differs only in case. Each
  // rename runs on its own connection, so the second one sees the first.
  file.Open().RenameColumn(kTable, "empty", "Leer");
  file.Open().RenameColumn(kTable, "Needed", "Pflicht");
  mdb::Database db = file.Open();
  mdb::Table table = db.OpenTable(kTable);
  const auto& def = table.definition();
  EXPECT_TRUE(def.columns.at(*def.FindColumn("Leer")).allow_zero_length);
  EXPECT_TRUE(def.columns.at(*def.FindColumn("Pflicht")).required);
  // Plain keeps false, which shows the properties moved with the renamed columns and did not
  // spread to the others.
  EXPECT_FALSE(def.columns.at(*def.FindColumn("Plain")).allow_zero_length);
}

// mdb-prop's view of a table: column name -> "Property: value" lines.
std::map<std::string, std::set<std::string>> MdbProp(const std::string& image,
                                                     const std::string& table) {
  // mdb-prop reads a path, so the in-memory image is written to a real temporary file first.
  const testsupport::TempFolder folder("orlix-mdb-prop");
  const auto mdb = folder / "image.mdb";
  std::ofstream(mdb, std::ios::binary).write(image.data(), std::streamsize(image.size()));
  const auto run = testsupport::RunOnFile("mdb-prop", {}, mdb, {table});
  EXPECT_TRUE(run) << "mdb-prop was not found";
  if (run) {
    EXPECT_EQ(run->status, 0) << run->errors;
  }
  std::map<std::string, std::set<std::string>> blocks;
  // If the tool could not be run, the output is empty and the map stays empty, so the comparison
  // fails.
  std::istringstream in(run ? run->output : "");
  std::string line;
  std::string block;
  // A "name: " line opens a block and tab-indented lines are added to it; any other line is
  // skipped. Properties that come before the first name go under the key "".
  while (std::getline(in, line)) {
    if (line.starts_with("name: ")) {
      block = line.substr(6);
      blocks[block];
    } else if (line.starts_with("\t")) {
      blocks[block].insert(line.substr(1));
    }
  }
  return blocks;
}

TEST_P(StoredColumnProperties, MdbtoolsReadsThem) {
  ORLIX_REQUIRE_MDBTOOLS(testsupport::FindInPath("mdb-prop").has_value(), "mdb-prop");
  NewFile file(GetParam());
  file.CreateTable(FlaggedDesign());
  // Plain is absent: the comparison expects no block at all for a column with neither property.
  const std::map<std::string, std::set<std::string>> expected = {
      {"Empty", {"AllowZeroLength: yes"}},
      {"Needed", {"Required: yes"}},
      {"Both", {"AllowZeroLength: yes", "Required: yes"}},
      {"Count", {"Required: yes"}},
      {"Größe", {"AllowZeroLength: yes"}}};
  EXPECT_EQ(MdbProp(*file.env.FileBytes(kPath), kTable), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredColumnProperties,
                         ::testing::Values(mdb::JetVersion::kJet3, mdb::JetVersion::kJet4),
                         [](const auto& info) {
                           return info.param == mdb::JetVersion::kJet3 ? "Jet3" : "Jet4";
                         });

// One property entry of a property map as stored: DDL flag, type and value.
struct Entry {
  std::uint8_t ddl = 0;
  std::uint8_t type = 0;
  std::vector<std::byte> value;
  bool operator==(const Entry&) const = default;
};

// This reads n bytes little-endian from at; bytes 34 12 give 0x1234. at() throws when the read
// runs past the blob's end.
std::uint32_t U(const std::vector<std::byte>& b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(b.at(at + i)) << (8 * i);
  return v;
}

// The entries of property `property` in every column block, by the block's
// position among the column blocks. Names are compared as ASCII (both
// encodings hold them as one or two bytes per letter).
std::vector<Entry> EntriesOf(const std::vector<std::byte>& blob, const std::string& property,
                             bool jet4) {
  // Under Jet 4 each name letter takes two bytes and only the first of each pair is kept. A
  // non-ASCII name comes out altered, but property names are pure ASCII.
  const std::size_t unit = jet4 ? 2 : 1;
  auto ascii = [&](std::size_t at, std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; i += unit) s += static_cast<char>(blob.at(at + i));
    return s;
  };
  std::vector<std::string> names;
  std::vector<Entry> out;
  // Chunks begin after the 4-byte mark. Each chunk starts with a 4-byte length that includes
  // itself and a 2-byte type, so at least 6 bytes must remain.
  for (std::size_t at = 4; at + 6 <= blob.size();) {
    const std::size_t length = U(blob, at, 4);
    const std::size_t end = at + length;
    const std::uint32_t type = U(blob, at + 4, 2);
    if (type == 0x80) {
      // The names chunk is a list of 2-byte lengths, each followed by that many name bytes. Their
      // order gives the index the entries refer to.
      for (std::size_t p = at + 6; p < end; p += 2 + U(blob, p, 2)) {
        names.push_back(ascii(p + 2, U(blob, p, 2)));
      }
    } else if (type == 0x01) {
      // The 4-byte value at at + 6 counts from its own start. Adding it skips the block's header
      // and lands on the first entry, and each entry's first 2 bytes give that entry's full
      // length.
      for (std::size_t p = at + 6 + U(blob, at + 6, 4); p < end; p += U(blob, p, 2)) {
        // Bytes 4 and 5 of an entry index the names read so far; at() throws if the index is out
        // of range.
        if (names.at(U(blob, p + 4, 2)) != property) continue;
        const std::size_t value_length = U(blob, p + 6, 2);
        out.push_back(Entry{std::to_integer<std::uint8_t>(blob.at(p + 2)),
                            std::to_integer<std::uint8_t>(blob.at(p + 3)),
                            {blob.begin() + std::ptrdiff_t(p + 8),
                             blob.begin() + std::ptrdiff_t(p + 8 + value_length)}});
      }
    }
    // Chunks of any other type are skipped whole by their length.
    at = end;
  }
  return out;
}

// The entry Access wrote for a property set to Yes is the entry written
// for a new table's column with that property.
TEST(StoredColumnPropertyEntries, AreThoseAccessWrites) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Case {
    const char* sample;
    const char* table;
    const char* property;
    mdb::JetVersion version;
  };
  const Case cases[] = {
      {"testV2000.mdb", "Table2", "AllowZeroLength", mdb::JetVersion::kJet4},
      {"testV1997.mdb", "Table2", "AllowZeroLength", mdb::JetVersion::kJet3},
      {"fixedTextTestV2000.mdb", "users", "Required", mdb::JetVersion::kJet4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.property);
    const bool jet4 = c.version == mdb::JetVersion::kJet4;
    mdbtest::WritableCopy copy(c.sample);
    mdb::Database access_db = copy.Open(mdb::Access::kRead);
    // The first Yes that Access wrote in the sample becomes the reference that every entry this
    // code writes must match byte for byte.
    const std::vector<Entry> access =
        EntriesOf(StoredProperties(access_db, c.table), c.property, jet4);
    ASSERT_FALSE(access.empty());
    const Entry& yes = access.front();
    // A value of one byte equal to 1 confirms that the reference entry stores Yes and not No.
    ASSERT_EQ(yes.value, std::vector<std::byte>{std::byte{1}}) << "a Yes in the sample";

    NewFile file(c.version);
    file.CreateTable(FlaggedDesign());
    mdb::Database db = file.Open();
    const std::vector<Entry> ours = EntriesOf(StoredProperties(db, kTable), c.property, jet4);
    // Three entries are expected because FlaggedDesign sets each property on three columns.
    ASSERT_EQ(ours.size(), 3u);  // three columns of FlaggedDesign() have each property
    for (const Entry& e : ours) EXPECT_EQ(e, yes);
  }
}

// A damaged LvProp of an Access table: the table opens, its rows read, and
// its columns have Jet's defaults.
TEST(StoredColumnPropertyBlob, ADamagedOneIsIgnored) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Case {
    const char* what;
    std::vector<std::byte> (*damage)(std::vector<std::byte>);
  };
  const Case cases[] = {
      {"no property map mark",
       [](std::vector<std::byte> b) {
         // The first four bytes are where EntriesOf starts reading after the mark; zeroing them
         // removes the mark.
         std::fill(b.begin(), b.begin() + 4, std::byte{0});
         return b;
       }},
      {"cut inside the names",
       [](std::vector<std::byte> b) {
         // Twenty bytes cover the mark and the names chunk's header, then cut partway into its
         // names.
         b.resize(20);
         return b;
       }},
      {"names chunk longer than the blob",
       [](std::vector<std::byte> b) {
         // Bytes 6 and 7 are the upper half of the names chunk's 4-byte length at offset 4.
         // Setting them to 0xFF makes that length reach far past the blob.
         b.at(6) = b.at(7) = std::byte{0xFF};
         return b;
       }},
      {"first column block longer than the blob",
       [](std::vector<std::byte> b) {
         // The first column block starts right after the names chunk. Byte 3 of its length is the
         // top byte, so 0x7F makes the length at least 0x7F000000.
         const std::size_t first_block = 4 + U(b, 4, 4);
         b.at(first_block + 3) = std::byte{0x7F};
         return b;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdbtest::WritableCopy copy("testV2000.mdb");
    std::size_t rows = 0;
    {
      mdb::Database db = copy.Open();
      rows = db.OpenTable("Table2").ReadAll().size();
      // In the sample, the first column of Table2 allows zero length. Finding it false afterwards
      // shows that the damaged blob was dropped.
      ASSERT_TRUE(db.OpenTable("Table2").definition().columns.at(0).allow_zero_length);
      mdb::Table objects = db.OpenTable("MSysObjects");
      const std::size_t name = *objects.definition().FindColumn("Name");
      const std::size_t props = *objects.definition().FindColumn("LvProp");
      objects.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
        const auto* text = std::get_if<mdb::Text>(&row[name]);
        if (!text || text->utf8 != "Table2") return;
        // std::get requires the catalog row's LvProp to hold an Ole value; only Table2's row is
        // rewritten.
        row[props] = mdb::Ole{c.damage(std::get<mdb::Ole>(row[props]).bytes)};
        objects.Update(at, row);
      });
    }
    // The connection that damaged the blob has closed, so this open parses the damaged bytes.
    mdb::Database db = copy.Open();
    mdb::Table table = db.OpenTable("Table2");
    EXPECT_EQ(table.ReadAll().size(), rows);
    for (const mdb::ColumnDefinition& column : table.definition().columns) {
      EXPECT_FALSE(column.allow_zero_length) << column.name;
    }
  }
}

}  // namespace
