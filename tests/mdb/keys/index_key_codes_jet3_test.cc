// The Jet 3 "General" character codes against the keys Access 97 wrote.
// testIndexCodesV1997.mdb indexes "AA" + c + "AA" (Table1, where Access stored
// '?' for the bytes 80-9F) and "a" + c + "a" (Table14) for the Windows-1252
// bytes c, ascending and descending (the _desc tables), read here through the
// engine so that no byte is lost to a text conversion. Each key made from our
// table must be the one Access stored: every entry's weights and accent code
// are checked, not only the characters other samples hold. Only 00 and 1A
// (stored as '-') are missing from the sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "mdb/btree/index_cursor.h"
#include "mdb/database.h"
#include "mdb/keys/index_key.h"
#include "mdb/keys/index_key_codes.h"
#include "platform/windows1252.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using mdb::index_key::CharKind;

constexpr char kSample[] = "testIndexCodesV1997.mdb";

// One entry of a table's index on its "data" column: the row's text and the
// key Access stored for it.
struct StoredKey {
  std::string text;  // UTF-8
  bool ascending = true;
  std::vector<std::uint8_t> key;
};

std::vector<StoredKey> StoredKeys(const char* table_name) {
  mdb::Database db = mdb::Database::Open(
      testsupport::MakeMemoryFile(testsupport::LoadBytes(testsupport::AccessDataDir() / kSample)),
      kSample);
  mdb::Table table = db.OpenTable(table_name);
  const mdb::TableDefinition& def = table.definition();
  std::vector<StoredKey> keys;
  for (const mdb::LogicalIndex& index : def.logical_indexes) {
    if (index.name != "DataIndex") continue;
    const mdb::PhysicalIndex& physical = def.physical_indexes.at(index.physical);
    const mdb::IndexColumn& column = physical.columns.at(0);
    for (const mdb::IndexEntry& entry :
         mdb::WalkIndex(db.pager(), physical.root_page, db.Find(table_name).table_page)) {
      const std::optional<mdb::Row> row = table.ReadRow(entry.row);
      if (!row || !std::holds_alternative<mdb::Text>(row->at(column.column))) continue;
      StoredKey& stored = keys.emplace_back();
      stored.text = std::get<mdb::Text>(row->at(column.column)).utf8;
      stored.ascending = column.ascending;
      for (std::byte b : entry.key) stored.key.push_back(std::to_integer<std::uint8_t>(b));
    }
  }
  return keys;
}

// The byte c of a text affix + c + affix, or -1 for other texts.
int MiddleByte(const std::string& utf8, const std::string& affix) {
  const std::string bytes = platform::Utf8ToWindows1252(utf8);
  if (bytes.size() != 2 * affix.size() + 1 || !bytes.starts_with(affix) || !bytes.ends_with(affix))
    return -1;
  return static_cast<unsigned char>(bytes[affix.size()]);
}

struct SampleTable {
  const char* name;
  const char* affix;
};

TEST(IndexKeyCodesJet3, EveryByteIsKeyedAsAccess97KeyedIt) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const SampleTable tables[] = {
      {"Table1", "AA"}, {"Table1_desc", "AA"}, {"Table14", "a"}, {"Table14_desc", "a"}};
  std::set<int> bytes;
  for (const SampleTable& table : tables) {
    SCOPED_TRACE(table.name);
    const std::vector<StoredKey> stored = StoredKeys(table.name);
    ASSERT_FALSE(stored.empty());
    for (const StoredKey& s : stored) {
      const int c = MiddleByte(s.text, table.affix);
      if (c >= 0) bytes.insert(c);
      const mdb::index_key::KeyPart part{mdb::ColumnType::kText, s.ascending,
                                         mdb::Value(mdb::Text{s.text})};
      EXPECT_EQ(
          mdb::index_key::EncodeKey(mdb::index_key::TextOrder::kGeneralJet3, std::span(&part, 1)),
          s.key)
          << "text " << testing::PrintToString(platform::Utf8ToWindows1252(s.text));
    }
  }
  std::set<int> every_byte;
  for (int c = 0x01; c <= 0xFF; ++c) {
    if (c != 0x1A) every_byte.insert(c);
  }
  EXPECT_EQ(bytes, every_byte) << "the sample should hold every byte from 01 to FF but 1A";
}

// Placeholders in the accent block count the "significant" characters: the
// base letters, those whose single weight an accented letter shares. No
// other character may be marked so, and none of them may be left out.
TEST(IndexKeyCodesJet3Table, SignificantCharactersAreTheBaseLettersOfAccentedOnes) {
  const auto codes = mdb::index_key::Jet3GeneralCodes().codes;
  ASSERT_EQ(codes.size(), 256u);
  std::set<std::uint16_t> accented_weights;
  for (const auto& code : codes) {
    if (code.kind == CharKind::kAccented && code.inline_length == 1)
      accented_weights.insert(code.inline_bytes);
  }
  for (std::size_t c = 0; c < codes.size(); ++c) {
    const auto& code = codes[c];
    EXPECT_EQ(code.ch, c);
    if (code.kind == CharKind::kAccented || code.kind == CharKind::kIgnored) continue;
    const bool base_letter = code.inline_length == 1 && accented_weights.count(code.inline_bytes);
    EXPECT_EQ(code.kind == CharKind::kSignificant, base_letter) << "byte " << c;
  }
}

}  // namespace
