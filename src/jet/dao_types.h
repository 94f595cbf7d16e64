#pragma once
// The vocabulary the program shares with DAO: field type codes, the value a
// field holds (a Visual Basic Variant: Null or a typed value) and the sources
// failures name. Error numbers are platform::err's.

#include <cstdint>

#include "mdb/base/value.h"
#include "platform/error_numbers.h"

namespace jet {

using Value = mdb::Value;

// DAO 3.6 DataTypeEnum.
namespace dao_type {
inline constexpr std::int16_t kBoolean = 1;
inline constexpr std::int16_t kByte = 2;
inline constexpr std::int16_t kInteger = 3;
inline constexpr std::int16_t kLong = 4;
inline constexpr std::int16_t kCurrency = 5;
inline constexpr std::int16_t kSingle = 6;
inline constexpr std::int16_t kDouble = 7;
inline constexpr std::int16_t kDate = 8;
inline constexpr std::int16_t kBinary = 9;
inline constexpr std::int16_t kText = 10;
inline constexpr std::int16_t kLongBinary = 11;
inline constexpr std::int16_t kMemo = 12;
inline constexpr std::int16_t kGuid = 15;
inline constexpr std::int16_t kDecimal = 20;
}  // namespace dao_type

// DAO 3.6 FieldAttributeEnum, as far as this interface uses it.
namespace dao_attribute {
inline constexpr std::int32_t kDescending = 0x01;     // dbDescending: an index field's order
inline constexpr std::int32_t kAutoIncrement = 0x10;  // dbAutoIncrField: a Long autonumber
}  // namespace dao_attribute

// The sources failures report, as DAO names its objects.
namespace dao_source {
inline constexpr const char* kEngine = "DAO.DBEngine";
inline constexpr const char* kWorkspace = "DAO.Workspace";
inline constexpr const char* kDatabase = "DAO.Database";
inline constexpr const char* kTableDefs = "DAO.TableDefs";
inline constexpr const char* kTableDef = "DAO.TableDef";
inline constexpr const char* kFields = "DAO.Fields";
inline constexpr const char* kField = "DAO.Field";
inline constexpr const char* kIndexes = "DAO.Indexes";
inline constexpr const char* kIndex = "DAO.Index";
inline constexpr const char* kRecordset = "DAO.Recordset";
}  // namespace dao_source

}  // namespace jet
