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

// The table as CreateTable takes it, for a database of `version`, from one
// table of a dump of a `dumped` database. Foreign keys (relationships
// between tables) are refused with 5.
mdb::TableDesign TableDesignFromJson(const nlohmann::json& table, mdb::JetVersion version,
                                     mdb::JetVersion dumped);

// Where a build writes the database before it is complete: beside the
// output, so that the finished file is renamed into place on the same disk.
std::string TemporaryPath(const std::string& path);

// Creates the database at path (3204 when a file is there) in the given
// format, else the dump's own "format". The database is written to
// TemporaryPath(path), synced, and only then copied into place in one step
// (Env::CopyFileReplacing: a synced file renamed over the target); a failed
// build leaves neither the output nor the temporary file behind. A temporary
// file that a killed build left is removed first.
void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   std::optional<mdb::JetVersion> version);

}  // namespace mdbtool
