#pragma once
// One row of the previous PRESET_DEFS as the takeover keeps it, and the query
// that finds its rebuilt counterpart.

#include <string>
#include <string_view>

#include "jet/dao_types.h"

namespace takeover {

struct PreviousRow {
  jet::Value id;
  jet::Value machine_type;
  jet::Value type;
  jet::Value var_name;
  jet::Value category;
  jet::Value is_bit_array;
  jet::Value offset_or_bitno;
  jet::Value text;
  jet::Value page_name;
  jet::Value abs_min;
  jet::Value abs_max;
  jet::Value min;
  jet::Value max;
  jet::Value pass;
};

// The rebuilt rows with the same machine_type, var_name and offset_or_bitno;
// the values go in as text, unescaped (a null one as an empty text), and the
// additional fields' fragment extends the column list.
std::string MatchingRowsQuery(const PreviousRow& row, std::string_view additional_fields_sql);

}  // namespace takeover
