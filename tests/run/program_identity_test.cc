// Names derived from the executable's place and name.

#include "run/program_identity.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/main_window_design.h"
#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

// One row per derivation: the program folder and executable name go in, and the OCX name, the
// parent folder and the folder's last component are expected back, all under the given path
// separator.
struct IdentityCase {
  char separator;
  const char* program_folder;
  const char* executable;
  const char* ocx_name;
  const char* project_folder;
  const char* last_component;
};

// Lets gtest print just the program folder for a failing case instead of the struct's raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.program_folder);
}

const IdentityCase kIdentityCases[] = {
    {'\\', "D:\\Plant\\Bin", "316_Orlix_Config", "316_Orlix", "D:\\Plant", "Bin"},
    {'\\', "D:\\Plant\\Bin", "X_Config", "X", "D:\\Plant", "Bin"},
    {'\\', "C:\\", "316_Orlix_Config", "316_Orlix", "C:", ""},
    {'\\', "C:\\Plant\\HMI\\316_Orlix", "316_Orlix_Config", "316_Orlix", "C:\\Plant\\HMI",
     "316_Orlix"},
    {'/', "/srv/plant/Bin", "316_Orlix_Config", "316_Orlix", "/srv/plant", "Bin"},
    {'/', "/", "316_Orlix_Config", "316_Orlix", "", ""},
    {'/', "/Bin", "316_Orlix_Config", "316_Orlix", "", "Bin"},
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, DerivesTheNames) {
  const IdentityCase& c = GetParam();
  platform::MemoryEnv env(c.separator);
  env.SetProgramFolder(c.program_folder);
  env.SetExecutable(c.executable, c.executable);
  run::Window window = shell::MakeMainWindow();
  run::RunState state(env, window, run::ReportStepFailure);
  EXPECT_EQ(run::GetOCXName(state), c.ocx_name);
  EXPECT_EQ(run::ProjectFolder(state), c.project_folder);
  EXPECT_EQ(run::GetFileNameOnly(state, c.program_folder), c.last_component);
  EXPECT_TRUE(env.MessageBoxes().empty());
}

// The first two cases share the folder D:\Plant\Bin, so the folder alone cannot tell them apart
// and the case index goes into the name too.
INSTANTIATE_TEST_SUITE_P(Folders, IdentityTest, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) {
                           return testsupport::NumberedTestName(info.index,
                                                                info.param.program_folder);
                         });

struct FileNameCase {
  const char* path;
  const char* expected;
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.path);
}

class FileNameOnlyTest : public testrun::RunFixture,
                         public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(FileNameOnlyTest, TextAfterTheLastBackslash) {
  EXPECT_EQ(run::GetFileNameOnly(state, GetParam().path), GetParam().expected);
}

// Only the backslash splits in the fixture's environment: a path with slashes comes back whole,
// and a trailing backslash leaves an empty name.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameOnlyTest,
    ::testing::Values(FileNameCase{"a\\b.txt", "b.txt"}, FileNameCase{"b.txt", "b.txt"},
                      FileNameCase{"a\\", ""}, FileNameCase{"D:\\Plant\\Bin", "Bin"},
                      FileNameCase{"a/b.txt", "a/b.txt"}, FileNameCase{"", ""}),
    [](const auto& info) { return testsupport::NumberedTestName(info.index, info.param.path); });

class ShortNameTest : public testrun::RunFixture {};

// Cfg has three characters, fewer than the seven of _Config, so no OCX name can be cut from it.
TEST_F(ShortNameTest, ExecutableNameShorterThanTheSuffixIsReported) {
  env.SetExecutable("Cfg", "Cfg");
  // Answers the one message box the failure raises, so the call goes on to return its empty text.
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_EQ(run::GetOCXName(state), "");
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  const std::string log = Bytes(testrun::kErrorLog);
  // The log line names OCX name, executable and procedure in turn; with the OCX name empty, the
  // first gap holds two spaces.
  EXPECT_TRUE(log.starts_with("Fehler in  / Cfg / GetOCXName (Nr. ")) << log;
}

// Each dropped character lets pending messages run once: a close request
// raised then is taken in the middle of the derivation.
TEST_F(ShortNameTest, ProjectFolderLetsMessagesRunOncePerDroppedCharacter) {
  // Only the poll count is checked here; the derived folder itself is covered by the cases above.
  run::ProjectFolder(state);
  EXPECT_EQ(env.PollCount(), 3);  // "Bin"
}

}  // namespace
