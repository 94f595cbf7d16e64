// The first steps of the database job: paths, name form, and the end of the
// job when there is no source database.

#include "presets/work_on_mdb.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

// When program_ini is set, it is written to the Program.ini path and that path is put into the
// state. system_index is the name form that WorkOnMDB must choose.
struct NameFormCase {
  bool integrated;
  const char* program_ini;  // nullptr: none
  int system_index;
};

void PrintTo(const NameFormCase& c, std::ostream* os) {
  *os << (c.integrated ? "integrated, " : "standalone, ")
      << ::testing::PrintToString(c.program_ini ? c.program_ini : "no Program.ini");
}

class NameFormTest : public testrun::RunFixture,
                     public ::testing::WithParamInterface<NameFormCase> {};

TEST_P(NameFormTest, SystemIndexAndNoFileChanges) {
  const auto& c = GetParam();
  if (c.program_ini) {
    env.PutFile(testrun::kProgramIni, c.program_ini);
    state.ProgramIniPath = testrun::kProgramIni;
  }
  env.PutFile(testrun::kCfg, "[Project]\r\n");
  state.Integrated = c.integrated;
  const auto before = env.FilePaths();
  presets::WorkOnMDB(state);
  EXPECT_EQ(state.SystemIndex, c.system_index);
  // Since there is no source database, the job must end without creating or changing any file, so
  // the file list and the cfg bytes are compared with those from before.
  EXPECT_EQ(env.FilePaths(), before);
  EXPECT_EQ(Bytes(testrun::kCfg), "[Project]\r\n");
  EXPECT_TRUE(env.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NameFormTest,
    ::testing::Values(NameFormCase{false, nullptr, 0},
                      NameFormCase{false, "[Project]\r\nVWStudio=True\r\n", 1},
                      NameFormCase{false, "[project]\r\nvwstudio= true \r\n", 1},
                      NameFormCase{false, "[Project]\r\nVWStudio=1\r\n", 0},
                      NameFormCase{false, "[Project]\r\n", 0},
                      NameFormCase{true, "[Project]\r\nVWStudio=True\r\n", 0}),
    [](const auto& info) {
      return testsupport::NumberedTestName(
          info.index, std::string(info.param.integrated ? "integrated " : "standalone ") +
                          (info.param.program_ini ? info.param.program_ini : "no Program.ini"));
    });

}  // namespace
