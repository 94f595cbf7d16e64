#pragma once
// The templates of the sample unit: a glue-application unit whose presets
// are temperatures, pressures, nozzle times and line values. A dozen
// hand-written template rows, then numbered parameters for larger samples.

#include <string>
#include <vector>

#include "sample_project/template_database.h"

namespace sample_project {

// Parts 1 to 3 in both name forms: VisiWin 32 joins with underscores,
// VisiWin Studio with dots.
std::vector<Pattern> SamplePatterns();

// The fifteen fields the program names (ID first, part before var_name),
// then one Text field per additional field.
std::vector<mdb::ColumnDesign> SamplePresetColumns(
    const std::vector<std::string>& additional_fields);

// Template rows 1 to count in ascending ID, matching SamplePresetColumns.
std::vector<mdb::Row> SampleTemplateRows(int count,
                                         const std::vector<std::string>& additional_fields);

// The position of a named field in a column list; throws std::out_of_range.
std::size_t ColumnPosition(const std::vector<mdb::ColumnDesign>& columns, const std::string& name);

}  // namespace sample_project
