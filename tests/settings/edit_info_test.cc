// The edit-info record: program version, run mode and editor code.

#include "settings/edit_info.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

struct EditorCase {
  const char* entry;
  const char* code;
};

void PrintTo(const EditorCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.entry);
}

class EditorCodeTest : public ::testing::TestWithParam<EditorCase> {};

// Each character after the first = becomes its code plus 5 in hex with no padding: a, b and c give
// 66, 67 and 68, and \x01 gives 6.
TEST_P(EditorCodeTest, CodesPlusFiveInHex) {
  EXPECT_EQ(settings::EditorCode(GetParam().entry), GetParam().code);
}

// - and _ are dropped, a text without = is taken whole, and later = signs are coded like any other
// character, so a=b gives 66, 42, 67; Ä counts as a single character.
INSTANTIATE_TEST_SUITE_P(
    Entries, EditorCodeTest,
    ::testing::Values(EditorCase{"USER=abc", "666768"}, EditorCase{"X=a-b_c", "666768"},
                      EditorCase{"abc", "666768"}, EditorCase{"", ""}, EditorCase{"X=", ""},
                      EditorCase{"X=-_-_", ""}, EditorCase{"X=a=b", "664267"},
                      EditorCase{"X=\xC3\xBF\xC3\xBB", "104100"},  // ÿ û: three digits
                      EditorCase{"X=\x01", "6"}, EditorCase{"X=Ä", "C9"}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.entry); });

class WriteEditInfoTest : public testrun::RunFixture {};

// S_Prog is replaced in place, Keep stays, and the absent S_Editor is added at the end of the Info
// section.
TEST_F(WriteEditInfoTest, ReplacesOnlyItsTwoEntries) {
  env.PutFile(testrun::kCfg,
              "[Project]\r\nValidMachines=ALL\r\n[Info]\r\nS_Prog=1.0\r\nKeep=1\r\n");
  // The editor code comes from the environment entry: HOME=abc gives 666768.
  env.SetEnvironment({"HOME=abc"});
  // Picks the Integrated suffix for the version text.
  state.Integrated = true;
  settings::WriteEditInfo(state);
  EXPECT_EQ(Bytes(testrun::kCfg),
            "[Project]\r\nValidMachines=ALL\r\n[Info]\r\nS_Prog=2.0.0 - Integrated\r\nKeep=1\r\n"
            "S_Editor=666768\r\n");
}

TEST_F(WriteEditInfoTest, EmptyEnvironmentWritesAnEmptyEditorCode) {
  // An empty file gets the Info section created with both entries.
  env.PutFile(testrun::kCfg, "");
  env.SetEnvironment({});
  settings::WriteEditInfo(state);
  EXPECT_EQ(Bytes(testrun::kCfg), "[Info]\r\nS_Prog=2.0.0 - Standalone\r\nS_Editor=\r\n");
}

TEST_F(WriteEditInfoTest, MissingCfgFileEndsTheProgramWithoutCreatingIt) {
  EXPECT_THROW(settings::WriteEditInfo(state), platform::ProcessExit);
  // The program ends before anything is written, so the file stays absent.
  EXPECT_EQ(Bytes(testrun::kCfg), "<absent>");
}

}  // namespace
