// A field list finds the first field of a name, letter case ignored, however
// often and in whatever spellings it is asked, also past the number of
// spellings it keeps.

#include "jet/field_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace {

jet::FieldList Fields() {
  // A query may list one column twice: the first one is found.
  return jet::FieldList({{"ID", 0}, {"Grenzwert_Ä", 3}, {"abs_min", 9}, {"ABS_MIN", 9}});
}

TEST(FieldList, FindsTheFirstFieldOfANameInAnySpellingAgainAndAgain) {
  const jet::FieldList fields = Fields();
  struct Case {
    const char* name;
    std::optional<std::size_t> position;
  };
  const Case cases[] = {
      {"abs_min", 2},     {"ABS_MIN", 2},     {"Abs_Min", 2},     {"id", 0},
      {"ID", 0},          {"grenzwert_ä", 1}, {"GRENZWERT_Ä", 1}, {"abs_min ", std::nullopt},
      {"", std::nullopt},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) EXPECT_EQ(fields.Find(c.name), c.position) << c.name;
  }
}

TEST(FieldList, KeepsFindingPastTheSpellingsItKeeps) {
  const jet::FieldList fields = Fields();
  for (int i = 0; i < 200; ++i) {
    std::string spelling = "abs_min";
    for (int bit = 0; bit < 7; ++bit) {
      if ((i >> bit) & 1) spelling[bit] = static_cast<char>(std::toupper(spelling[bit]));
    }
    ASSERT_EQ(fields.Find(spelling), std::optional<std::size_t>(2)) << spelling;
    ASSERT_EQ(fields.Find("missing" + std::to_string(i)), std::nullopt);
  }
  EXPECT_EQ(fields.Find("id"), std::optional<std::size_t>(0));
}

}  // namespace
