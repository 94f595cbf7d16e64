#pragma once
// Reads the variable-name patterns of Source_DEFS into VarNamePatterns.

#include <string_view>

#include "run/procedure.h"
#include "run/run_state.h"

namespace presets {

// Row by row in stored order; a later row for the same system and part wins.
// Opening the database or the table reports through proc; any failure while
// the rows are walked is silent and puts "###Var_Name" into part 1 of both
// name forms.
void ReadVarNamePatterns(run::RunState& state, run::Procedure& proc, std::string_view source_path);

}  // namespace presets
