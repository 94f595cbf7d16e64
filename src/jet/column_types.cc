/*
 * Translates between storage column types and DAO type codes and sizes. DaoTypeOf and
 * ColumnTypeOfDao are mirror switches, except that both binary kinds map to kBinary, so
 * kFixedBinary comes back as kBinary. DaoSizeOf takes the Text and Binary sizes from the stored
 * length and hands every other type to DefaultDaoSize through its DAO code.
 */
#include "jet/column_types.h"

#include "jet/dao_types.h"

namespace jet {

using mdb::ColumnType;

std::int16_t DaoTypeOf(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
      return dao_type::kBoolean;
    case ColumnType::kByte:
      return dao_type::kByte;
    case ColumnType::kInteger:
      return dao_type::kInteger;
    case ColumnType::kLong:
      return dao_type::kLong;
    case ColumnType::kCurrency:
      return dao_type::kCurrency;
    case ColumnType::kSingle:
      return dao_type::kSingle;
    case ColumnType::kDouble:
      return dao_type::kDouble;
    case ColumnType::kDateTime:
      return dao_type::kDate;
    case ColumnType::kBinary:
      return dao_type::kBinary;
    case ColumnType::kFixedBinary:
      // Fixed and variable binary share one DAO code, and ColumnTypeOfDao turns that code back
      // into kBinary.
      return dao_type::kBinary;
    case ColumnType::kText:
      return dao_type::kText;
    case ColumnType::kOle:
      return dao_type::kLongBinary;
    case ColumnType::kMemo:
      return dao_type::kMemo;
    case ColumnType::kGuid:
      return dao_type::kGuid;
    case ColumnType::kDecimal:
      return dao_type::kDecimal;
  }
  // Reached only for a value outside the listed enumerators, since the switch has no default.
  return dao_type::kBinary;
}

std::optional<ColumnType> ColumnTypeOfDao(std::int16_t dao_type) {
  switch (dao_type) {
    case dao_type::kBoolean:
      return ColumnType::kBoolean;
    case dao_type::kByte:
      return ColumnType::kByte;
    case dao_type::kInteger:
      return ColumnType::kInteger;
    case dao_type::kLong:
      return ColumnType::kLong;
    case dao_type::kCurrency:
      return ColumnType::kCurrency;
    case dao_type::kSingle:
      return ColumnType::kSingle;
    case dao_type::kDouble:
      return ColumnType::kDouble;
    case dao_type::kDate:
      return ColumnType::kDateTime;
    case dao_type::kBinary:
      return ColumnType::kBinary;
    case dao_type::kText:
      return ColumnType::kText;
    case dao_type::kLongBinary:
      return ColumnType::kOle;
    case dao_type::kMemo:
      return ColumnType::kMemo;
    case dao_type::kGuid:
      return ColumnType::kGuid;
    case dao_type::kDecimal:
      return ColumnType::kDecimal;
    default:
      // An unlisted code has no column type and yields nullopt.
      return std::nullopt;
  }
}

std::int32_t DaoSizeOf(const mdb::ColumnDefinition& column, bool jet4) {
  switch (column.type) {
    case ColumnType::kText:
      // Jet4 stores two bytes a character, so a Text column of length 100 reports Size 50; under
      // Jet3 it reports 100.
      return jet4 ? column.length / 2 : column.length;
    case ColumnType::kBinary:
    case ColumnType::kFixedBinary:
      // Binary sizes count bytes, so they need no halving.
      return column.length;
    default:
      // Memo and OLE report 0; every other type its fixed size, whatever the
      // descriptor's length field holds (Boolean lives in the null mask).
      return DefaultDaoSize(DaoTypeOf(column.type));
  }
}

// Serves both stored columns other than Text and Binary and new fields. Codes with no fixed size
// fall to 0.
std::int32_t DefaultDaoSize(std::int16_t dao_type) {
  switch (dao_type) {
    case dao_type::kBoolean:
    case dao_type::kByte:
      return 1;
    case dao_type::kInteger:
      return 2;
    case dao_type::kLong:
    case dao_type::kSingle:
      return 4;
    case dao_type::kCurrency:
    case dao_type::kDouble:
    case dao_type::kDate:
      return 8;
    case dao_type::kText:
      return 50;
    case dao_type::kBinary:
      return 255;
    case dao_type::kGuid:
    case dao_type::kDecimal:
      return 16;
    default:
      return 0;
  }
}

}  // namespace jet
