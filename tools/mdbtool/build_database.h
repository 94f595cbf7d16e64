#pragma once
// `mdbtool build`: a new database made from the JSON that `dump` writes:
// its tables with their columns, indexes and rows.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "mdb/base/format.h"
#include "mdb/table/table_design.h"
#include "platform/env.h"

namespace mdbtool {

// The table as CreateTable takes it, from one table of the dump. Foreign
// keys (relationships between tables) are refused with 5.
mdb::TableDesign TableDesignFromJson(const nlohmann::json& table, mdb::JetVersion version);

// Creates the database at path (3204 when a file is there) in the given
// format, else the dump's own "format".
void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   std::optional<mdb::JetVersion> version);

}  // namespace mdbtool
