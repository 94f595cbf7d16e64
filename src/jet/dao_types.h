#pragma once
// The vocabulary the program shares with DAO: field type codes, the value a
// field holds (a Visual Basic Variant: Null or a typed value) and the error
// numbers DAO users know.

#include <cstdint>

#include "mdb/base/value.h"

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

// Error numbers (DAO / Jet) used by this interface.
namespace dao_error {
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kTableExists = 3010;
inline constexpr std::int32_t kObjectNotFound = 3011;
inline constexpr std::int32_t kUpdateWithoutEdit = 3020;
inline constexpr std::int32_t kNoCurrentRecord = 3021;
inline constexpr std::int32_t kDuplicateKey = 3022;
inline constexpr std::int32_t kFileNotFound = 3024;
inline constexpr std::int32_t kReadOnly = 3027;
inline constexpr std::int32_t kTooFewParameters = 3061;
inline constexpr std::int32_t kUnknownFieldExpression = 3070;  // T.* of another table
inline constexpr std::int32_t kSyntaxErrorInQuery = 3075;
inline constexpr std::int32_t kInputTableNotFound = 3078;
inline constexpr std::int32_t kInvalidName = 3125;
inline constexpr std::int32_t kInvalidStatement = 3129;  // not a SELECT
inline constexpr std::int32_t kSyntaxErrorInFrom = 3131;
inline constexpr std::int32_t kSyntaxErrorInOrderBy = 3138;
inline constexpr std::int32_t kSyntaxErrorInSelect = 3141;
inline constexpr std::int32_t kCharactersAfterEnd = 3142;
inline constexpr std::int32_t kFieldTooSmall = 3163;
inline constexpr std::int32_t kRecordDeleted = 3167;
inline constexpr std::int32_t kFieldDefinedTwice = 3191;
inline constexpr std::int32_t kInvalidOperation = 3219;
inline constexpr std::int32_t kInvalidFieldType = 3259;
inline constexpr std::int32_t kNoFieldDefined = 3264;
inline constexpr std::int32_t kItemNotFound = 3265;
inline constexpr std::int32_t kAlreadyInCollection = 3367;
inline constexpr std::int32_t kPropertyNotFound = 3270;
inline constexpr std::int32_t kNullNotAllowed = 3314;
inline constexpr std::int32_t kZeroLengthText = 3315;
inline constexpr std::int32_t kNotADatabase = 3343;
inline constexpr std::int32_t kObjectClosed = 3420;
inline constexpr std::int32_t kConversionError = 3421;
inline constexpr std::int32_t kTypeMismatchInCriteria = 3464;
}  // namespace dao_error

// The sources failures report, as DAO names its objects.
namespace dao_source {
inline constexpr const char* kEngine = "DAO.DBEngine";
inline constexpr const char* kDatabase = "DAO.Database";
inline constexpr const char* kTableDefs = "DAO.TableDefs";
inline constexpr const char* kTableDef = "DAO.TableDef";
inline constexpr const char* kFields = "DAO.Fields";
inline constexpr const char* kField = "DAO.Field";
inline constexpr const char* kRecordset = "DAO.Recordset";
}  // namespace dao_source

}  // namespace jet
