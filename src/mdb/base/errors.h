#pragma once
// The failures the storage engine reports, with the numbers DAO users know.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace mdb {

namespace dao {
inline constexpr std::int32_t kTableExists = 3010;         // table already exists
inline constexpr std::int32_t kObjectNotFound = 3011;      // could not find the object
inline constexpr std::int32_t kFileNotFound = 3024;        // could not find file
inline constexpr std::int32_t kReadOnly = 3027;            // database or object is read-only
inline constexpr std::int32_t kNotValidPassword = 3031;    // not a valid password
inline constexpr std::int32_t kRecordTooLarge = 3047;      // record is too large
inline constexpr std::int32_t kCorruptDatabase = 3049;     // cannot open: damaged database
inline constexpr std::int32_t kInvalidName = 3125;         // not a valid name
inline constexpr std::int32_t kValueTooLong = 3163;        // field too small for the data
inline constexpr std::int32_t kRecordDeleted = 3167;       // record is deleted
inline constexpr std::int32_t kDuplicateField = 3191;      // a field name used twice
inline constexpr std::int32_t kDatabaseExists = 3204;      // database already exists
inline constexpr std::int32_t kItemNotFound = 3265;        // item not found in this collection
inline constexpr std::int32_t kInRelationship = 3303;      // a table in a relationship
inline constexpr std::int32_t kRequiredIsNull = 3314;      // a required field holds Null
inline constexpr std::int32_t kZeroLengthText = 3315;      // field cannot be a zero-length string
inline constexpr std::int32_t kUnrecognizedFormat = 3343;  // unrecognized database format
}  // namespace dao

inline constexpr std::string_view kErrorSource = "mdb";

// Where a fault was found: the file and, when known, the page.
struct Where {
  std::string_view file;
  std::uint32_t page = 0;
};

// A damaged-file failure naming the file and the page.
[[noreturn]] void ThrowCorrupt(const Where& where, std::string_view what);

// Any other failure of the engine.
[[noreturn]] void ThrowFailure(std::int32_t number, std::string description);

}  // namespace mdb
