/*
 * Turns engine values and table definitions into the tool's text forms: JSON values for `dump` and
 * CSV fields for `export`. ValueToJson and ValueToCsv both pass the Value variant to std::visit
 * through the Overload helper, one lambda per alternative. They share the round-tripping float
 * texts, Base64 for binary and OLE data, and the library's string forms for currency, dates, GUIDs
 * and decimals. ColumnToJson and IndexesToJson describe a table's layout, with IndexesToJson
 * joining each logical index to its physical index and turning column numbers into names.
 */
#include "value_text.h"

#include <cmath>
#include <cstdio>

#include "mdb/base/numeric_codec.h"

namespace mdbtool {
namespace {

// Inherits operator() from every lambda it is built from, so std::visit picks the lambda whose
// parameter matches the held alternative; the deduction guide below lets `Overload{...}` deduce
// the lambda types.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Tries 15, 16 and 17 significant digits and stops at the first text that strtod reads back to
// exactly d; 17 digits always round-trip a double, so a finite value ends with an exact text.
// Example: 0.1 already gives "0.1" at 15 digits, which reads back equal, so the loop stops at
// once.
std::string ShortestDouble(double d) {
  char buffer[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
    if (std::strtod(buffer, nullptr) == d) break;
  }
  return buffer;
}

// Same search for a float with 6 to 9 digits; %g needs a double, but the check uses strtof so the
// text must round back to the float itself. Example: 0.1f prints "0.1" at 6 digits, and
// strtof("0.1") equals 0.1f.
std::string ShortestFloat(float f) {
  char buffer[40];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buffer, nullptr) == f) break;
  }
  return buffer;
}

// JSON numbers cannot be NaN or infinite, so those become the strings "NaN", "Infinity" and
// "-Infinity". A finite value is parsed from its short text so the JSON number is that text's
// value: 0.1f widened to double is 0.10000000149…, but parsing "0.1" yields 0.1.
nlohmann::json FloatingToJson(double d, std::string text) {
  if (std::isfinite(d)) return nlohmann::json::parse(text);
  return std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
}

}  // namespace

// Standard Base64 with padding: each three bytes become four characters, a one-byte tail becomes
// two characters plus "==", and a two-byte tail becomes three plus "=". Example: bytes 0x4D 0x61
// give n = 0x4D6100 and the text "TWE=".
std::string Base64(const std::vector<std::byte>& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as `i + 2 < size` so that an empty or short vector cannot wrap an unsigned `size - 2`.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned n = (std::to_integer<unsigned>(bytes[i]) << 16) |
                 (std::to_integer<unsigned>(bytes[i + 1]) << 8) |
                 std::to_integer<unsigned>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i < bytes.size()) {
    unsigned n = std::to_integer<unsigned>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= std::to_integer<unsigned>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    // The third character exists only when two tail bytes remain; with one byte left it is
    // padding.
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Null becomes JSON null, and bool and the integer types stay JSON values. Currency, decimal, date
// and GUID become the library's strings, and binary and OLE data become Base64 text.
nlohmann::json ValueToJson(const mdb::Value& value) {
  return std::visit(
      Overload{
          [](const mdb::Null&) -> nlohmann::json { return nullptr; },
          [](bool b) -> nlohmann::json { return b; },
          [](std::uint8_t v) -> nlohmann::json { return v; },
          [](std::int16_t v) -> nlohmann::json { return v; },
          [](std::int32_t v) -> nlohmann::json { return v; },
          [](const mdb::Currency& c) -> nlohmann::json { return mdb::CurrencyToString(c); },
          [](float f) -> nlohmann::json { return FloatingToJson(f, ShortestFloat(f)); },
          [](double d) -> nlohmann::json { return FloatingToJson(d, ShortestDouble(d)); },
          [](const mdb::Date& d) -> nlohmann::json { return mdb::DateToIso8601(d); },
          [](const mdb::Text& t) -> nlohmann::json { return t.utf8; },
          [](const mdb::Memo& m) -> nlohmann::json { return m.utf8; },
          [](const mdb::Binary& b) -> nlohmann::json { return Base64(b.bytes); },
          [](const mdb::Ole& o) -> nlohmann::json { return Base64(o.bytes); },
          [](const mdb::Guid& g) -> nlohmann::json { return mdb::GuidToString(g); },
          [](const mdb::Decimal& d) -> nlohmann::json { return mdb::DecimalToString(d); },
      },
      value);
}

// Always quotes the field and doubles each inner quote: a"b becomes "a""b".
std::string QuoteCsv(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Null gives an empty field, while empty text gives "" (two quote characters), so the two stay
// apart in the CSV. Numbers, currency and decimals are left unquoted, and booleans are written as
// 1 and 0.
std::string ValueToCsv(const mdb::Value& value) {
  return std::visit(
      Overload{
          [](const mdb::Null&) -> std::string { return ""; },
          [](bool b) -> std::string { return b ? "1" : "0"; },
          [](std::uint8_t v) -> std::string { return std::to_string(v); },
          [](std::int16_t v) -> std::string { return std::to_string(v); },
          [](std::int32_t v) -> std::string { return std::to_string(v); },
          [](const mdb::Currency& c) -> std::string { return mdb::CurrencyToString(c); },
          [](float f) -> std::string { return ShortestFloat(f); },
          [](double d) -> std::string { return ShortestDouble(d); },
          [](const mdb::Date& d) -> std::string {
            std::string iso = mdb::DateToIso8601(d);
            // Position 10 is the separator after the YYYY-MM-DD date part; it becomes a space, so
            // the field reads as "YYYY-MM-DD hh:mm:ss" and not with the ISO "T".
            iso[10] = ' ';
            return QuoteCsv(iso);
          },
          [](const mdb::Text& t) -> std::string { return QuoteCsv(t.utf8); },
          [](const mdb::Memo& m) -> std::string { return QuoteCsv(m.utf8); },
          [](const mdb::Binary& b) -> std::string { return QuoteCsv(Base64(b.bytes)); },
          [](const mdb::Ole& o) -> std::string { return QuoteCsv(Base64(o.bytes)); },
          [](const mdb::Guid& g) -> std::string { return QuoteCsv(mdb::GuidToString(g)); },
          [](const mdb::Decimal& d) -> std::string { return mdb::DecimalToString(d); },
      },
      value);
}

// allow_zero_length is written only for Text and Memo columns, and precision and scale only for
// Decimal columns, so other column types have no such keys in their JSON.
nlohmann::json ColumnToJson(const mdb::ColumnDefinition& c) {
  nlohmann::json j;
  j["name"] = c.name;
  j["type"] = std::string(mdb::ColumnTypeName(c.type));
  j["type_code"] = c.type_code;
  j["size"] = c.length;
  j["fixed"] = c.fixed();
  j["nullable"] = c.nullable();
  j["autonumber"] = c.autonumber();
  j["auto_guid"] = c.auto_guid();
  j["hyperlink"] = c.hyperlink();
  j["compressed_unicode"] = c.compressed_unicode();
  if (c.type == mdb::ColumnType::kText || c.type == mdb::ColumnType::kMemo) {
    j["allow_zero_length"] = c.allow_zero_length;
  }
  j["flags"] = c.flags;
  j["ext_flags"] = c.ext_flags;
  j["column_number"] = c.number;
  j["var_index"] = c.var_index;
  j["fixed_offset"] = c.fixed_offset;
  if (c.type == mdb::ColumnType::kDecimal) {
    j["precision"] = c.precision;
    j["scale"] = c.scale;
  }
  return j;
}

// Walks the logical indexes in order. Each one names a physical index by number, and that physical
// index supplies the column list (column numbers looked up in table.columns for their names) and
// the unique, ignore_nulls and required flags. The related table, related index and cascade keys
// appear only for foreign keys.
nlohmann::json IndexesToJson(const mdb::TableDefinition& table) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& logical : table.logical_indexes) {
    const mdb::PhysicalIndex& physical = table.physical_indexes[logical.physical];
    nlohmann::json j;
    j["name"] = logical.name;
    nlohmann::json columns = nlohmann::json::array();
    for (const auto& ic : physical.columns) {
      columns.push_back({{"name", table.columns[ic.column].name}, {"ascending", ic.ascending}});
    }
    j["columns"] = columns;
    j["primary"] = logical.kind == mdb::IndexKind::kPrimaryKey;
    j["foreign_key"] = logical.kind == mdb::IndexKind::kForeignKey;
    j["unique"] = physical.unique();
    j["ignore_nulls"] = physical.ignore_nulls();
    j["required"] = physical.required();
    j["physical_index"] = logical.physical;
    j["root_page"] = physical.root_page;
    if (logical.kind == mdb::IndexKind::kForeignKey) {
      j["related_table_page"] = logical.related_table_page;
      j["related_index"] = logical.related_index;
      j["cascade_updates"] = logical.cascade_updates;
      j["cascade_deletes"] = logical.cascade_deletes;
    }
    out.push_back(j);
  }
  return out;
}

}  // namespace mdbtool
