#pragma once
// Opening a database file for the tool's reading commands.

#include <memory>
#include <string>

#include "mdb/database.h"
#include "platform/env.h"

namespace mdbtool {

// Opens the file for reading through the Env; 3024 when it cannot be opened.
std::unique_ptr<platform::File> OpenForReading(platform::Env& env, const std::string& path);

// The database read as it is; a file whose journal must still be put back
// is refused.
mdb::Database OpenDatabaseForReading(platform::Env& env, const std::string& path);

}  // namespace mdbtool
