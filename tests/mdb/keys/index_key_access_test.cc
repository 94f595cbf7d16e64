// The key encoder against the keys Access itself wrote: for every index of
// the Access-written test databases, each row's key must be one of the keys
// on the file's leaf pages, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mdb/keys/index_key.h"
#include "mdb/support/index_key_access_rows.h"
#include "mdb/support/index_key_leaf_keys.h"
#include "support/shared_data.h"

namespace {

using mdb::ColumnType;
using mdb::index_key::KeyPart;
using testsupport::AccessIndexCase;
using testsupport::KeyBytes;

// std::stoll throws on text with no leading number. Callers narrow the result with static_cast, so
// values out of range wrap instead of failing.
std::int64_t ParseInteger(const std::string& text) {
  return std::stoll(text);
}

// "3245.0000" as ten-thousandths.
std::int64_t ParseCurrency(const std::string& text) {
  // The sign is taken off first, so that "-0.5000" stays negative even though its whole part is
  // zero.
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  const auto dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  // The fraction is padded or cut to four digits: "3245.5" gives 3245 * 10000 + 5000 = 32455000,
  // and "1.23456" keeps only "2345".
  fraction.resize(4, '0');
  const std::int64_t scaled = std::stoll(whole) * 10000 + std::stoll(fraction);
  return negative ? -scaled : scaled;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day last. Tracing 1970-01-01: y = 1969, era = 4, yoe =
  // 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

// "YYYY-MM-DD HH:MM:SS" as an OLE date: whole days since 1899-12-30, the
// time as a fraction that keeps its sign away from zero for earlier days.
double ParseDate(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Fields missing from the text stay at zero, so a date without a time is read as midnight.
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  const std::int64_t days =
      DaysFromCivil(y, unsigned(mo), unsigned(d)) - DaysFromCivil(1899, 12, 30);
  const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  // Before the epoch the time is subtracted instead of added. For example, 1899-12-29 06:00 gives
  // days = -1 and time = 0.25, and so -1.25.
  return days >= 0 ? double(days) + time : double(days) - time;
}

// "{8E39276A-BCA8-4AC4-891E49911D8438DD}" as Jet stores it: the first three
// groups little-endian, the rest in the order of its digits.
mdb::Guid ParseGuid(const std::string& text) {
  mdb::Guid guid;
  std::size_t n = 0;
  // Braces and dashes are skipped. Each pair of hex digits fills one byte, high nibble first, and
  // at most 32 digits are read.
  for (std::size_t i = 0; i < text.size() && n < 32; ++i) {
    const char c = text[i];
    const int digit =
        std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    guid.bytes[n / 2] = std::uint8_t(guid.bytes[n / 2] << 4 | digit);
    ++n;
  }
  // Reversing the first 4, next 2 and next 2 bytes turns the first three groups little-endian:
  // "8E39276A" becomes 6A 27 39 8E.
  std::reverse(guid.bytes.begin(), guid.bytes.begin() + 4);
  std::reverse(guid.bytes.begin() + 4, guid.bytes.begin() + 6);
  std::reverse(guid.bytes.begin() + 6, guid.bytes.begin() + 8);
  return guid;
}

// A missing cell is Null. A Boolean is true for any text but "0". A Single is parsed as a double
// and then narrowed. Any type not listed is kept as Text.
mdb::Value ParseValue(ColumnType type, const std::optional<std::string>& text) {
  if (!text) return mdb::Null{};
  switch (type) {
    case ColumnType::kBoolean:
      return *text != "0";
    case ColumnType::kByte:
      return static_cast<std::uint8_t>(ParseInteger(*text));
    case ColumnType::kInteger:
      return static_cast<std::int16_t>(ParseInteger(*text));
    case ColumnType::kLong:
      return static_cast<std::int32_t>(ParseInteger(*text));
    case ColumnType::kCurrency:
      return mdb::Currency{ParseCurrency(*text)};
    case ColumnType::kSingle:
      return static_cast<float>(std::strtod(text->c_str(), nullptr));
    case ColumnType::kDouble:
      return std::strtod(text->c_str(), nullptr);
    case ColumnType::kDateTime:
      return mdb::Date{ParseDate(*text)};
    case ColumnType::kGuid:
      return ParseGuid(*text);
    default:
      return mdb::Text{*text};
  }
}

// Each byte is written as two upper-case hex digits and a space; buf holds those three characters
// plus the terminator.
std::string Hex(const KeyBytes& bytes) {
  std::string out;
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

std::string RowText(const std::vector<std::optional<std::string>>& row) {
  std::string out;
  // "Null" tells a missing cell apart from empty text, which prints as "".
  for (const auto& field : row) out += (field ? "\"" + *field + "\"" : std::string("Null")) + " ";
  return out;
}

class AccessKeysTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AccessKeysTest, EveryRowKeyIsOneAccessWrote) {
  const auto dir = testsupport::AccessDataDir();
  ORLIX_REQUIRE_DIR(dir);
  const auto leaves = testsupport::ReadAccessLeafKeys(dir / GetParam());
  ASSERT_FALSE(leaves.keys.empty());
  // The encoding order follows the generation of the file whose leaf keys were read.
  const auto order = leaves.jet3 ? mdb::index_key::TextOrder::kGeneralJet3
                                 : mdb::index_key::TextOrder::kGeneralJet4;
  std::size_t checked = 0;
  for (const AccessIndexCase& index : testsupport::AccessIndexCases()) {
    if (GetParam() != index.file) continue;
    int reported = 0;
    // The cells must split evenly into rows of one cell per index column.
    ASSERT_EQ(index.cells.size() % index.columns.size(), 0u) << index.index << ": ragged rows";
    for (const auto& row : index.Rows()) {
      std::vector<KeyPart> parts;
      for (std::size_t i = 0; i < index.columns.size(); ++i)
        parts.push_back({index.columns[i].type, index.columns[i].ascending,
                         ParseValue(index.columns[i].type, row[i])});
      const KeyBytes key = mdb::index_key::EncodeKey(order, parts);
      ++checked;
      // A miss is reported only for the first three per index, but every row is still encoded and
      // counted.
      if (leaves.keys.count(key) != 0 || reported >= 3) continue;
      ++reported;
      // lower_bound gives the first stored key not less than ours, which shows where our key would
      // fall among Access's keys.
      const auto near = leaves.keys.lower_bound(key);
      ADD_FAILURE() << index.table << "." << index.index << " row " << RowText(row)
                    << "\n  ours:    " << Hex(key) << "\n  nearest: "
                    << (near == leaves.keys.end() ? std::string("-") : Hex(*near));
    }
  }
  // This guards against a parameter that names a file with no index cases, which would otherwise
  // pass without checking anything.
  EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(AccessFiles, AccessKeysTest,
                         ::testing::Values("testIndexCodesV1997.mdb", "indexTestV1997.mdb",
                                           "testV1997.mdb", "indexTestV2000.mdb",
                                           "bigIndexTestV2000.mdb", "compIndexTestV2000.mdb",
                                           "indexCursorTestV2000.mdb", "testV2000.mdb",
                                           "test2V2000.mdb", "empty2000.mdb", "adox_jet4.mdb"),
                         [](const auto& info) {
                           // The test name is the file name up to its first dot, so
                           // "testV1997.mdb" becomes "testV1997", because test names must not
                           // contain a dot.
                           std::string name = info.param;
                           name.erase(name.find('.'));
                           return name;
                         });

}  // namespace
