#pragma once
// Reading values back from the JSON of `dump`: the inverse of ValueToJson
// for a column of a known type (docs/mdbtool.md lists the encodings).

#include <nlohmann/json.hpp>
#include <vector>

#include "mdb/base/column_type.h"
#include "mdb/base/value.h"

namespace mdbtool {

// Fails with 5 (text that is no value of the type) or 6 (a number out of
// the type's range), naming `where` in the description.
mdb::Value ValueFromJson(const nlohmann::json& json, mdb::ColumnType type,
                         const std::string& where);

std::vector<std::byte> FromBase64(const std::string& text, const std::string& where);

}  // namespace mdbtool
