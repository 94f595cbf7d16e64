/*
 * Builds the SQL text that selects the rebuilt PRESET_DEFS rows matching one kept previous row,
 * with the fixed columns plus the additional fields.
 */
#include "takeover/previous_row.h"

#include "tables/variant_text.h"

namespace takeover {

// Example: machine type Glue unit Line2, name Line2_Speed and offset 4 give the condition
// machine_type="Glue unit Line2" AND var_name="Line2_Speed" AND offset_or_bitno=4, with the number
// left bare.
std::string MatchingRowsQuery(const PreviousRow& row, std::string_view additional_fields_sql) {
  std::string query = "SELECT PRESET_DEFS.ID, PRESET_DEFS.machine_type, PRESET_DEFS.type,";
  query += " PRESET_DEFS.var_name, PRESET_DEFS.category_id, PRESET_DEFS.isBitArray,";
  query += " PRESET_DEFS.offset_or_bitno, PRESET_DEFS.text, PRESET_DEFS.page_name,";
  query += " PRESET_DEFS.abs_min, PRESET_DEFS.abs_max, PRESET_DEFS.min, PRESET_DEFS.max,";
  query += " PRESET_DEFS.pass";
  // The fragment is appended directly after pass, so a non-empty one has to begin with its own
  // comma.
  query += additional_fields_sql;
  query += " From PRESET_DEFS ";
  query += " WHERE (((PRESET_DEFS.machine_type)=\"" +
           tables::JoinedText(row.Get(PreviousField::kMachineType)) + "\")";
  query += " AND ((PRESET_DEFS.var_name)=\"" +
           tables::JoinedText(row.Get(PreviousField::kVarName)) + "\") ";
  query += " AND ((PRESET_DEFS.offset_or_bitno)=" +
           tables::JoinedText(row.Get(PreviousField::kOffsetOrBitno)) + "));";
  return query;
}

}  // namespace takeover
