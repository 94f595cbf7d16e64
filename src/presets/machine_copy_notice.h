#pragma once
// The information box of an integrated run that finds no machine copy: the
// OCX database is then made from the standard values.

#include <string>
#include <string_view>

namespace presets {

// The box text for the OCX database's file name (lines end in CR LF).
std::string MissingMachineCopyText(std::string_view ocx_file_name);

}  // namespace presets
