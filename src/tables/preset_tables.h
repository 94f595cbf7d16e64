#pragma once
// The tables, fields and placeholder tokens of the unit's preset databases.

#include <string_view>

namespace tables {

// Tables; looked for among a database's tables with their exact letters.
inline constexpr std::string_view kPresetDefs = "PRESET_DEFS";
inline constexpr std::string_view kSourcePresetDefs = "Source_PRESET_DEFS";
inline constexpr std::string_view kSourceDefs = "Source_DEFS";

// The template rows in ascending ID: the generator copies them machine by machine.
inline constexpr std::string_view kTemplateQuery =
    "SELECT Source_PRESET_DEFS.* From Source_PRESET_DEFS ORDER BY Source_PRESET_DEFS.ID";

// Fields of Source_DEFS.
inline constexpr std::string_view kSystemField = "System";
inline constexpr std::string_view kPartField = "Part";
inline constexpr std::string_view kVarNameField = "Var_Name";

// The System values of the two name forms, upper-cased.
inline constexpr std::string_view kVisiWin32 = "VISIWIN32";
inline constexpr std::string_view kVisiWinStudio = "VISIWINSTUDIO";

// Fields of PRESET_DEFS that the program names.
inline constexpr std::string_view kPart = "part";
inline constexpr std::string_view kVarName = "var_name";
inline constexpr std::string_view kCategorie = "categorie";
inline constexpr std::string_view kCategoryId = "category_id";

// Placeholders of the templates and the variable-name patterns.
inline constexpr std::string_view kMachineToken = "###machine";
inline constexpr std::string_view kVarNameToken = "###Var_Name";

// Highest part number of a variable-name pattern.
inline constexpr int kLastPart = 50;

}  // namespace tables
