/*
 * Maps stored type codes to ColumnType values, their DAO names and their declared fixed sizes, all
 * from one table of the known types.
 */
#include "mdb/base/column_type.h"

#include <array>
#include <utility>

namespace mdb {
namespace {

// Order does not matter, since every lookup scans all 15 entries; codes 0x0D and 0x0E have no
// entry, so ColumnTypeFromCode refuses them.
constexpr std::array<std::pair<ColumnType, std::string_view>, 15> kNames{{
    {ColumnType::kBoolean, "Boolean"},
    {ColumnType::kByte, "Byte"},
    {ColumnType::kInteger, "Integer"},
    {ColumnType::kLong, "Long"},
    {ColumnType::kCurrency, "Currency"},
    {ColumnType::kSingle, "Single"},
    {ColumnType::kDouble, "Double"},
    {ColumnType::kDateTime, "Date/Time"},
    {ColumnType::kBinary, "Binary"},
    {ColumnType::kText, "Text"},
    {ColumnType::kOle, "OLE"},
    {ColumnType::kMemo, "Memo"},
    {ColumnType::kGuid, "Replication ID"},
    {ColumnType::kDecimal, "Decimal"},
    {ColumnType::kFixedBinary, "Fixed binary"},
}};

}  // namespace

std::optional<ColumnType> ColumnTypeFromCode(std::uint8_t code) {
  for (const auto& [type, name] : kNames) {
    if (static_cast<std::uint8_t>(type) == code) return type;
  }
  return std::nullopt;
}

std::uint16_t FixedTypeSize(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInteger:
      return 2;
    case ColumnType::kLong:
    case ColumnType::kSingle:
      return 4;
    case ColumnType::kCurrency:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kDecimal:
      // Decimal stores 17 bytes; Text, Binary, Memo, OLE and Fixed binary give 0.
      return 17;
    default:
      return 0;
  }
}

std::string_view ColumnTypeName(ColumnType type) {
  for (const auto& [t, name] : kNames) {
    if (t == type) return name;
  }
  return "Unknown";
}

std::optional<ColumnType> ColumnTypeFromName(std::string_view name) {
  for (const auto& [type, n] : kNames) {
    // The match is exact and case-sensitive, so "long" finds nothing.
    if (n == name) return type;
  }
  return std::nullopt;
}

}  // namespace mdb
