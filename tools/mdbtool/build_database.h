#pragma once
// `mdbtool build`: a new database made from the JSON that `dump` writes:
// its tables with their columns, indexes and rows.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/database.h"
#include "mdb/table/table_design.h"
#include "platform/env.h"

namespace mdbtool {

class Progress;

// The table as CreateTable takes it, for a database of `version`, from one
// table of a dump of a `dumped` database. Foreign keys (relationships
// between tables) are refused with 5.
mdb::TableDesign TableDesignFromJson(const nlohmann::json& table, mdb::JetVersion version,
                                     mdb::JetVersion dumped);

// The title Access gives a database at path: its file name without folder
// and extension.
std::string TitleOf(const std::string& path);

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

// What a build may do beyond making a new file from a dump (compact uses it).
struct BuildOptions {
  std::optional<mdb::JetVersion> version;  // else the dump's format
  bool replace = false;                    // put the database over a file at the path, else 3204
  std::string title;                       // the database's title; empty: the path's file name
  // The autonumber counter of each table of the dump, by position; tables
  // beyond the list start from the largest number their rows hold.
  std::vector<std::uint32_t> last_autonumbers;
  Progress* progress = nullptr;  // counts the rows stored
  // Called with the finished database before it is put into place; a
  // failure it throws leaves the path as it was.
  std::function<void(mdb::Database& built)> verify;
};

void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   const BuildOptions& options);

}  // namespace mdbtool
