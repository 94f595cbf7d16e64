// The placeholder replacement: first occurrence only, found without regard to
// letter case, the rest of the text as it was.

#include "presets/replace_search_item.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

// expected is the whole text after at most one occurrence of search has been replaced.
struct ReplaceCase {
  const char* text;
  const char* search;
  const char* replacement;
  const char* expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

// RunFixture supplies the state and env through which ReplaceSearchItem would report a failure.
class ReplaceSearchItemTest : public testrun::RunFixture,
                              public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceSearchItemTest, ReplacesTheFirstOccurrence) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(presets::ReplaceSearchItem(state, c.text, c.search, c.replacement), c.expected);
  // No message box means none of these rows counts as a failure.
  EXPECT_TRUE(env.MessageBoxes().empty());
}

// An empty search text matches at the very start, so the replacement goes in front. A replacement
// that contains the search text is not searched again. The match ignores case beyond ASCII too, as
// the last row shows: a lower-case a-umlaut in the text matches the capital one in the search
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceSearchItemTest,
    ::testing::Values(
        ReplaceCase{"Speed###MACHINE", "###machine", "M1", "SpeedM1"},
        ReplaceCase{"###machine_###machine", "###machine", "M1", "M1_###machine"},
        ReplaceCase{"Speed", "###machine", "M1", "Speed"}, ReplaceCase{"", "###machine", "M1", ""},
        ReplaceCase{"###machine", "###machine", "A###machine", "A###machine"},
        ReplaceCase{"Speed ###MACHINE ###machine", "###machine", "M2", "Speed M2 ###machine"},
        ReplaceCase{"###machine.###Var_Name", "###var_name", "Speed", "###machine.Speed"},
        ReplaceCase{"a###MaChInE", "###mAcHiNe", "M3", "aM3"},
        ReplaceCase{"Speed", "", "M1", "M1Speed"},
        ReplaceCase{"###mach", "###machine", "M1", "###mach"},
        ReplaceCase{"[###machine]", "[###MACHINE]", "M1", "M1"},
        // A search text starting with a letter, found in either case after a
        // false start.
        ReplaceCase{"sSpEeD_speed", "speed", "v", "sv_speed"},
        // Letters beyond ASCII keep their place and case.
        ReplaceCase{"D\xC3\xBCse ###MACHINE \xC3\xA9t\xC3\xA9", "###machine", "Linie",
                    "D\xC3\xBCse Linie \xC3\xA9t\xC3\xA9"},
        ReplaceCase{"\xC3\xA4###machine", "\xC3\x84###MACHINE", "x", "x"}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.text); });

using ReplaceSearchItemOverflow = testrun::RunFixture;

// A token starting after character 32767 is not replaced: the text comes back unchanged, and the
// failure is logged as error 6 under ReplaceSearchItem. Silent sends that report to the logs
// instead of a box.
TEST_F(ReplaceSearchItemOverflow, TokenBeyondCharacter32767) {
  state.Silent = true;
  const std::string text = std::string(32767, 'a') + "###machine";
  EXPECT_EQ(presets::ReplaceSearchItem(state, text, "###machine", "M1"), text);
  EXPECT_TRUE(
      Bytes(testrun::kErrorLog)
          .starts_with("Fehler in 316_Orlix / 316_Orlix_Config / ReplaceSearchItem (Nr. 6) :"))
      << Bytes(testrun::kErrorLog);
  // The token at character 32767 itself is still found.
  const std::string last = std::string(32766, 'a') + "###machine";
  EXPECT_EQ(presets::ReplaceSearchItem(state, last, "###machine", "M1"),
            std::string(32766, 'a') + "M1");
}

}  // namespace
