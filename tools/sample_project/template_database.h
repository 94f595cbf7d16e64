#pragma once
// A unit's source database as the configuration program reads it: the
// variable-name patterns (Source_DEFS) and the template rows of the presets
// (Source_PRESET_DEFS), written with our storage engine.

#include <cstdint>
#include <string>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/base/value.h"
#include "mdb/table/table_design.h"
#include "platform/env.h"

namespace sample_project {

// One row of Source_DEFS: the pattern of one part in one name form
// ("VisiWin32" or "VisiWinStudio").
struct Pattern {
  std::string system;
  std::int16_t part = 1;
  std::string var_name;
};

struct TemplateDatabase {
  std::vector<Pattern> patterns;
  // Layout and rows of Source_PRESET_DEFS, one value per column.
  std::vector<mdb::ColumnDesign> columns;
  std::vector<mdb::Row> rows;
};

// Creates a new database at path (an existing file is replaced) holding the
// two template tables.
void WriteTemplateDatabase(platform::Env& env, const std::string& path,
                           const TemplateDatabase& content,
                           mdb::JetVersion version = mdb::JetVersion::kJet4);

}  // namespace sample_project
