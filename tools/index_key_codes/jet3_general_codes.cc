// Writes src/mdb/keys/index_key_codes_jet3.cc, the character codes of the
// Jet 3 "General" text order, from the keys Access 97 wrote in
// testIndexCodesV1997.mdb: its Table1 indexes "AA" + c + "AA" and its
// Table14 "a" + c + "a" for the Windows-1252 bytes c. With n A's on each
// side (A and a weigh 60, are significant and have no accent):
//
//   key = 7F, n x 60, the weights of c, n x 60, then 00 when c has no accent,
//         else the accent block: nibbles 0, n placeholders 2, c's code, 0
//
// A character is "significant" (counted for accent placeholders) when its
// single weight is the weight of some accented character: the base letters
// that accented letters share their weight with. Byte 00 cannot be stored
// in a text and is written as ignored; byte 1A, which Access stored as '-',
// gets the codes of its neighbours 19 and 1B. The characters beyond U+00FF
// that Windows-1252 holds come from the code page itself.
//
// usage: index_key_codes_jet3 testIndexCodesV1997.mdb > index_key_codes_jet3.cc

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "mdb/btree/index_cursor.h"
#include "mdb/database.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/windows1252.h"
#include "tool_main/tool_main.h"

namespace {

constexpr std::uint8_t kWeightOfA = 0x60;

// What a key tells about one character.
struct Observed {
  std::vector<std::uint8_t> weights;
  std::optional<std::uint8_t> accent;
};

struct Row {
  const char* kind = "kIgnored";
  unsigned inline_length = 0;
  unsigned inline_bytes = 0;
  unsigned extra_length = 0;
  unsigned extra_bytes = 0;
};

[[noreturn]] void Fail(const std::string& why) {
  throw std::runtime_error(why);
}

// The bytes of an accent block: nibbles 0, a placeholder 2 for each of the
// `placeholders` significant characters before the accented one, its code,
// 0; packed high nibble first, an odd count padded with a 0 nibble.
std::vector<std::uint8_t> AccentBlock(std::size_t placeholders, std::uint8_t code) {
  std::vector<std::uint8_t> nibbles{0};
  nibbles.insert(nibbles.end(), placeholders, 2);
  nibbles.push_back(code);
  nibbles.push_back(0);
  if (nibbles.size() % 2) nibbles.push_back(0);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    bytes.push_back(std::uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
  }
  return bytes;
}

bool EndsWith(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& tail) {
  return key.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), key.end() - std::ptrdiff_t(tail.size()));
}

// The weights and accent of c in the key of affix + c + affix, where the
// affix is made of A's (weight 60, significant, no accent).
Observed Decode(const std::vector<std::byte>& stored, std::size_t affix, unsigned c) {
  std::vector<std::uint8_t> key;
  for (std::byte b : stored) key.push_back(std::to_integer<std::uint8_t>(b));
  const std::vector<std::uint8_t> as(affix, kWeightOfA);
  if (key.size() < 1 + 2 * affix + 1 || key[0] != 0x7F ||
      !std::equal(as.begin(), as.end(), key.begin() + 1))
    Fail("unexpected key start for byte " + std::to_string(c));
  // After c: the A's, then 00 without an accent or else the accent block.
  Observed seen;
  std::vector<std::uint8_t> tail = as;
  tail.push_back(0x00);
  if (!EndsWith(key, tail)) {
    tail.clear();
    for (std::uint8_t code = 1; code <= 0xF && tail.empty(); ++code) {
      std::vector<std::uint8_t> accented = as;
      const std::vector<std::uint8_t> block = AccentBlock(affix, code);
      accented.insert(accented.end(), block.begin(), block.end());
      if (!EndsWith(key, accented)) continue;
      tail = accented;
      seen.accent = code;
    }
  }
  if (tail.empty() || key.size() < 1 + affix + tail.size())
    Fail("unexpected key end for byte " + std::to_string(c));
  seen.weights.assign(key.begin() + std::ptrdiff_t(1 + affix),
                      key.end() - std::ptrdiff_t(tail.size()));
  if (seen.weights.size() > 2) Fail("more than two weights for byte " + std::to_string(c));
  return seen;
}

// Byte -> what its key showed, for every row affix + byte + affix of the
// table's ascending index DataIndex.
void ReadTable(mdb::Database& db, const char* name, const std::string& affix,
               std::map<unsigned, Observed>& seen) {
  mdb::Table table = db.OpenTable(name);
  const mdb::TableDefinition& def = table.definition();
  const mdb::LogicalIndex* index = nullptr;
  for (const auto& logical : def.logical_indexes) {
    if (logical.name == "DataIndex") index = &logical;
  }
  if (!index) Fail(std::string(name) + " has no index DataIndex");
  const mdb::PhysicalIndex& physical = def.physical_indexes.at(index->physical);
  const mdb::IndexColumn& column = physical.columns.at(0);
  if (!column.ascending) Fail(std::string(name) + ": DataIndex is not ascending");
  for (const mdb::IndexEntry& entry :
       mdb::WalkIndex(db.pager(), physical.root_page, db.Find(name).table_page)) {
    const std::optional<mdb::Row> row = table.ReadRow(entry.row);
    if (!row || !std::holds_alternative<mdb::Text>((*row)[column.column])) continue;
    const std::string bytes =
        platform::Utf8ToWindows1252(std::get<mdb::Text>((*row)[column.column]).utf8);
    if (bytes.size() != 2 * affix.size() + 1 || !bytes.starts_with(affix) ||
        !bytes.ends_with(affix))
      continue;
    const unsigned c = static_cast<unsigned char>(bytes[affix.size()]);
    const Observed observed = Decode(entry.key, affix.size(), c);
    const auto [at, added] = seen.emplace(c, observed);
    if (!added && (at->second.weights != observed.weights || at->second.accent != observed.accent))
      Fail("two different keys for byte " + std::to_string(c));
  }
}

// Table1 holds "AA" + c + "AA"; Access 97 stored '?' for the bytes 80-9F
// there. Table14 holds "a" + c + "a" with those bytes. Neither holds 00 or
// 1A (stored as '-').
std::map<unsigned, Observed> ReadSample(const std::string& path) {
  std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  mdb::Database db = mdb::Database::Open(*env, path);
  std::map<unsigned, Observed> seen;
  ReadTable(db, "Table1", "AA", seen);
  ReadTable(db, "Table14", "a", seen);
  return seen;
}

// A control character (01-1F) the sample cannot hold (1A, which Access
// stored as '-') gets the codes of its two neighbours when they agree: the
// controls other than 09-0D share one weight.
void FillControlGaps(std::map<unsigned, Observed>& seen) {
  for (unsigned c = 0x02; c < 0x1F; ++c) {
    const auto before = seen.find(c - 1);
    const auto after = seen.find(c + 1);
    if (seen.count(c) || before == seen.end() || after == seen.end()) continue;
    if (before->second.weights != after->second.weights || before->second.accent ||
        after->second.accent)
      continue;
    std::fprintf(stderr,
                 "byte %02X is not in the sample: written as its neighbours %02X and %02X\n", c,
                 c - 1, c + 1);
    seen[c] = before->second;
  }
}

std::array<Row, 256> Rows(const std::map<unsigned, Observed>& seen) {
  std::set<std::uint8_t> accented_weights;
  for (const auto& [c, observed] : seen) {
    if (observed.accent && observed.weights.size() == 1)
      accented_weights.insert(observed.weights[0]);
  }
  std::array<Row, 256> rows;
  for (const auto& [c, observed] : seen) {
    Row& row = rows[c];
    row.inline_length = unsigned(observed.weights.size());
    for (std::uint8_t w : observed.weights) row.inline_bytes = row.inline_bytes << 8 | w;
    if (observed.accent) {
      row.kind = "kAccented";
      row.extra_length = 1;
      row.extra_bytes = *observed.accent;
    } else if (observed.weights.empty()) {
      row.kind = "kIgnored";
    } else if (observed.weights.size() == 1 && accented_weights.count(observed.weights[0])) {
      row.kind = "kSignificant";
    } else {
      row.kind = "kPlain";
    }
  }
  return rows;
}

// The code page's characters beyond U+00FF, by code point.
std::map<unsigned, unsigned> CodePageBeyondLatin1() {
  std::map<unsigned, unsigned> bytes;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const std::string utf8 = platform::Windows1252ToUtf8(std::string(1, char(b)));
    if (utf8.size() == 3) {  // U+0800..U+FFFF
      const unsigned code_point = (unsigned(utf8[0]) & 0x0F) << 12 |
                                  (unsigned(utf8[1]) & 0x3F) << 6 | (unsigned(utf8[2]) & 0x3F);
      bytes[code_point] = b;
    } else if (utf8.size() == 2 && (static_cast<unsigned char>(utf8[0]) & 0x1F) > 0x03) {
      // Two-byte forms above U+00FF (U+0100..U+07FF).
      bytes[(unsigned(utf8[0]) & 0x1F) << 6 | (unsigned(utf8[1]) & 0x3F)] = b;
    }
  }
  return bytes;
}

void Write(const std::array<Row, 256>& rows, const std::map<unsigned, unsigned>& beyond) {
  std::printf(
      "// Generated character codes of the Jet 3 \"General\" text order (see\n"
      "// docs/format/index-keys.md, \"Character code tables\"). Rows are indexed by the\n"
      "// Windows-1252 byte of the character.\n"
      "#include \"mdb/keys/index_key_codes.h\"\n\n"
      "namespace mdb::index_key {\n\n"
      "namespace {\n"
      "using K = CharKind;\n"
      "// clang-format off\n"
      "constexpr CharCode kJet3Codes[] = {\n");
  for (unsigned c = 0; c < rows.size(); ++c) {
    const Row& r = rows[c];
    std::printf("    {0x%04X, K::%s, %u, 0x%04X, %u, 0x%04X, 0},\n", c, r.kind, r.inline_length,
                r.inline_bytes, r.extra_length, r.extra_bytes);
  }
  std::printf(
      "};\n\n"
      "// Characters beyond U+00FF that Windows-1252 holds, with their byte.\n"
      "constexpr CodePageByte kJet3Bytes[] = {\n");
  for (const auto& [code_point, byte] : beyond)
    std::printf("    {0x%04X, 0x%02X},\n", code_point, byte);
  std::printf(
      "};\n"
      "// clang-format on\n"
      "}  // namespace\n\n"
      "const CodePageTable& Jet3GeneralCodes() {\n"
      "  static constexpr CodePageTable kTable{kJet3Codes, kJet3Bytes};\n"
      "  return kTable;\n"
      "}\n\n"
      "}  // namespace mdb::index_key\n");
}

}  // namespace

int ToolMain(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s testIndexCodesV1997.mdb > index_key_codes_jet3.cc\n", argv[0]);
    return 2;
  }
  try {
    std::map<unsigned, Observed> seen = ReadSample(argv[1]);
    FillControlGaps(seen);
    std::string missing;
    for (unsigned c = 1; c <= 0xFF; ++c) {
      if (!seen.count(c)) missing += " " + std::to_string(c);
    }
    if (!missing.empty()) {
      std::fprintf(stderr, "no key for the bytes%s\n", missing.c_str());
      return 1;
    }
    Write(Rows(seen), CodePageBeyondLatin1());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
