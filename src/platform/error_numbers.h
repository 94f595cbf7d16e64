#pragma once
// The error numbers every layer reports, named as Visual Basic and DAO users
// know them: the Visual Basic run-time errors below 1000, the DAO / Jet
// errors from 3000 on. The storage engine, the DAO layer and the program all
// take their numbers from this one table.

#include <cstdint>

namespace platform::err {

// Visual Basic run-time errors.
inline constexpr std::int32_t kInvalidArgument = 5;      // invalid procedure call or argument
inline constexpr std::int32_t kOverflow = 6;             // overflow
inline constexpr std::int32_t kOutOfMemory = 7;          // out of memory
inline constexpr std::int32_t kSubscriptOutOfRange = 9;  // subscript out of range
inline constexpr std::int32_t kTypeMismatch = 13;        // type mismatch
inline constexpr std::int32_t kFileNotFound = 53;        // file not found
inline constexpr std::int32_t kBadFileMode = 54;         // bad file mode
inline constexpr std::int32_t kDeviceIo = 57;            // device I/O error
inline constexpr std::int32_t kFileExists = 58;          // file already exists
inline constexpr std::int32_t kDiskFull = 61;            // disk full
inline constexpr std::int32_t kInputPastEnd = 62;        // input past end of file
inline constexpr std::int32_t kPermissionDenied = 70;    // permission denied
inline constexpr std::int32_t kDiskNotReady = 71;        // disk not ready
inline constexpr std::int32_t kPathFileAccess = 75;      // path/file access error
inline constexpr std::int32_t kPathNotFound = 76;        // path not found
inline constexpr std::int32_t kObjectNotSet = 91;        // object variable not set
inline constexpr std::int32_t kInvalidUseOfNull = 94;    // invalid use of Null

// DAO / Jet errors.
inline constexpr std::int32_t kTooManyTransactions = 3003;  // too many transactions nested
inline constexpr std::int32_t kTableExists = 3010;          // table already exists
inline constexpr std::int32_t kObjectNotFound = 3011;       // could not find the object
inline constexpr std::int32_t kUpdateWithoutEdit = 3020;    // Update without AddNew or Edit
inline constexpr std::int32_t kNoCurrentRecord = 3021;      // no current record
inline constexpr std::int32_t kDuplicateKey = 3022;         // duplicate values in the index
inline constexpr std::int32_t kCouldNotFindFile = 3024;     // could not find file
inline constexpr std::int32_t kNotEnoughSpace = 3026;       // not enough space on disk
inline constexpr std::int32_t kReadOnly = 3027;             // database or object is read-only
inline constexpr std::int32_t kNotValidPassword = 3031;     // not a valid password
inline constexpr std::int32_t kNoTransaction = 3034;        // commit or rollback without BeginTrans
inline constexpr std::int32_t kRecordTooLarge = 3047;       // record is too large
inline constexpr std::int32_t kCorruptDatabase = 3049;      // cannot open: damaged database
inline constexpr std::int32_t kNullInIndex = 3058;          // index or primary key holds Null
inline constexpr std::int32_t kTooFewParameters = 3061;     // too few parameters
inline constexpr std::int32_t kCannotExecuteSelect = 3065;  // a SELECT cannot be executed
inline constexpr std::int32_t kUnknownFieldExpression = 3070;  // not a field name or expression
inline constexpr std::int32_t kSyntaxErrorInQuery = 3075;      // syntax error in query expression
inline constexpr std::int32_t kInputTableNotFound = 3078;      // cannot find the input table
inline constexpr std::int32_t kInvalidName = 3125;             // not a valid name
inline constexpr std::int32_t kUnknownInsertField = 3127;      // INSERT INTO names an unknown field
inline constexpr std::int32_t kInvalidStatement = 3129;        // invalid SQL statement
inline constexpr std::int32_t kSyntaxErrorInFrom = 3131;       // syntax error in FROM clause
inline constexpr std::int32_t kSyntaxErrorInInsert = 3134;     // syntax error in INSERT INTO
inline constexpr std::int32_t kSyntaxErrorInOrderBy = 3138;    // syntax error in ORDER BY clause
inline constexpr std::int32_t kSyntaxErrorInSelect = 3141;     // error in the SELECT statement
inline constexpr std::int32_t kCharactersAfterEnd = 3142;      // characters after end of SQL
inline constexpr std::int32_t kSyntaxErrorInUpdate = 3144;     // syntax error in UPDATE
inline constexpr std::int32_t kFieldTooSmall = 3163;           // field too small for the data
inline constexpr std::int32_t kRecordDeleted = 3167;           // record is deleted
inline constexpr std::int32_t kFieldDefinedTwice = 3191;       // cannot define field twice
inline constexpr std::int32_t kDatabaseExists = 3204;          // database already exists
inline constexpr std::int32_t kInvalidOperation = 3219;        // invalid operation
inline constexpr std::int32_t kInvalidFieldType = 3259;        // invalid field data type
inline constexpr std::int32_t kNoFieldDefined = 3264;          // no field defined
inline constexpr std::int32_t kItemNotFound = 3265;            // item not found in this collection
inline constexpr std::int32_t kPropertyNotFound = 3270;        // property not found
inline constexpr std::int32_t kFieldInIndex = 3280;            // field is part of an index
inline constexpr std::int32_t kPrimaryKeyExists = 3283;        // primary key already exists
inline constexpr std::int32_t kIndexExists = 3284;             // index already exists
inline constexpr std::int32_t kSyntaxErrorInIndex = 3291;      // syntax error in CREATE INDEX
inline constexpr std::int32_t kSyntaxErrorInField = 3292;      // syntax error in field definition
inline constexpr std::int32_t kSyntaxErrorInAlter = 3293;      // syntax error in ALTER TABLE
inline constexpr std::int32_t kSyntaxErrorInDrop = 3295;       // syntax error in DROP INDEX
inline constexpr std::int32_t kInRelationship = 3303;          // part of a relationship
inline constexpr std::int32_t kNullInRequiredField = 3314;     // a required field holds Null
inline constexpr std::int32_t kZeroLengthText = 3315;          // cannot be a zero-length string
inline constexpr std::int32_t kUnrecognizedFormat = 3343;      // unrecognized database format
inline constexpr std::int32_t kValueCountMismatch = 3346;      // values and fields differ in number
inline constexpr std::int32_t kQueryTooComplex = 3360;         // query is too complex
inline constexpr std::int32_t kAlreadyInCollection = 3367;     // name already in the collection
inline constexpr std::int32_t kObjectClosed = 3420;            // object invalid or no longer set
inline constexpr std::int32_t kConversionError = 3421;         // data type conversion error
inline constexpr std::int32_t kTypeMismatchInCriteria = 3464;  // type mismatch in criteria

}  // namespace platform::err
