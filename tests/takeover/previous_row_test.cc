// The query that finds the rebuilt counterpart of a previous row.

#include "takeover/previous_row.h"

#include <gtest/gtest.h>

namespace {

// The extra column text is pasted unchanged between PRESET_DEFS.pass and " From". The row's three
// values become the three WHERE conditions in order: machine_type and var_name in quotes, and 16
// bare.
TEST(MatchingRowsQuery, JoinsTheValuesAsTextsAndExtendsTheColumnList) {
  const takeover::PreviousRow row(
      {mdb::Text{"Glue unit Line1"}, mdb::Text{"Line1_Glue_Temp_Zone1"}, std::int32_t{16}});
  EXPECT_EQ(takeover::MatchingRowsQuery(row, ", PRESET_DEFS.part, PRESET_DEFS. speed"),
            "SELECT PRESET_DEFS.ID, PRESET_DEFS.machine_type, PRESET_DEFS.type, "
            "PRESET_DEFS.var_name, PRESET_DEFS.category_id, PRESET_DEFS.isBitArray, "
            "PRESET_DEFS.offset_or_bitno, PRESET_DEFS.text, PRESET_DEFS.page_name, "
            "PRESET_DEFS.abs_min, PRESET_DEFS.abs_max, PRESET_DEFS.min, PRESET_DEFS.max, "
            "PRESET_DEFS.pass, PRESET_DEFS.part, PRESET_DEFS. speed From PRESET_DEFS  WHERE "
            "(((PRESET_DEFS.machine_type)=\"Glue unit Line1\") AND "
            "((PRESET_DEFS.var_name)=\"Line1_Glue_Temp_Zone1\")  AND "
            "((PRESET_DEFS.offset_or_bitno)=16));");
}

// A null leaves nothing between the quotes or after '=', and the quotes inside Say "hi" go in
// unescaped. An empty column list leaves pass as the last column.
TEST(MatchingRowsQuery, NullValuesAreEmptyTextsAndNothingIsEscaped) {
  const takeover::PreviousRow row({mdb::Text{"Say \"hi\""}, mdb::Null{}, mdb::Null{}});
  const std::string query = takeover::MatchingRowsQuery(row, "");
  EXPECT_TRUE(query.ends_with(
      " WHERE (((PRESET_DEFS.machine_type)=\"Say \"hi\"\") AND ((PRESET_DEFS.var_name)=\"\")  "
      "AND ((PRESET_DEFS.offset_or_bitno)=));"))
      << query;
  EXPECT_NE(query.find("PRESET_DEFS.pass From PRESET_DEFS "), std::string::npos);
}

}  // namespace
