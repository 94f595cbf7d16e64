#pragma once
// `mdbtool schema` and `mdbtool dump`: the header settings, the local tables'
// definitions and, for a dump, every row, as one JSON document.

#include <nlohmann/json.hpp>
#include <string>

#include "mdb/database.h"

namespace mdbtool {

// Every local table, or only the table `only` when it is not empty; the rows
// too when with_rows is set.
nlohmann::json DumpJson(mdb::Database& db, const std::string& only, bool with_rows);

}  // namespace mdbtool
