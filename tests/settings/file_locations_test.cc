// Where the program's files lie, and what a missing one leads to.

#include "settings/file_locations.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/main_window_design.h"
#include "shell/run_fixture.h"
#include "support/failure_matchers.h"
#include "support/test_names.h"

namespace {

class LocationTest : public testrun::RunFixture {
 protected:
  // The OCX database is not put, since its path is returned without a check; the source database
  // is put because it is probed.
  void PutAllUnitFiles() {
    env.PutFile(testrun::kConfigurationIni, "");
    env.PutFile(testrun::kProgramIni, "");
    env.PutFile(testrun::kCfg, "");
    env.PutFile("D:\\Plant\\316_Orlix\\316_Orlix_Source.mdb", "");
  }
};

TEST_F(LocationTest, PresentFilesOfTheUnit) {
  PutAllUnitFiles();
  EXPECT_EQ(settings::GetKV9ConfigurationIniPath(state), testrun::kConfigurationIni);
  EXPECT_EQ(settings::GetProgramIniPath(state), testrun::kProgramIni);
  EXPECT_EQ(settings::GetCFGPath(state), testrun::kCfg);
  // Unit folder and database name both follow the OCX name, 316_Orlix.
  EXPECT_EQ(settings::GetPathOCXMDB(state), "D:\\Plant\\316_Orlix\\316_Orlix.mdb");
  EXPECT_EQ(settings::GetPathSourceOCXMDB(state), "D:\\Plant\\316_Orlix\\316_Orlix_Source.mdb");
}

TEST_F(LocationTest, AbsentFilesGiveEmptyTextsButTheOcxDatabaseIsNotProbed) {
  EXPECT_EQ(settings::GetKV9ConfigurationIniPath(state), "");
  EXPECT_EQ(settings::GetProgramIniPath(state), "");
  EXPECT_EQ(settings::GetPathSourceOCXMDB(state), "");
  // Still returned although no such file exists.
  EXPECT_EQ(settings::GetPathOCXMDB(state), "D:\\Plant\\316_Orlix\\316_Orlix.mdb");
  EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(LocationTest, ProgramIniIsFoundWhateverItsLetterCase) {
  // Found although it is spelt in upper case, so the probe ignores letter case.
  env.PutFile("D:\\Plant\\parameter\\PROGRAM.INI", "");
  EXPECT_FALSE(settings::GetProgramIniPath(state).empty());
}

TEST_F(LocationTest, RenamedExecutableMovesTheUnitFolder) {
  // X_Config gives the OCX name X, so unit folder and database become X.
  env.SetExecutable("X_Config", "X_Config");
  EXPECT_EQ(settings::GetPathOCXMDB(state), "D:\\Plant\\X\\X.mdb");
}

struct SaveAndRestoreCase {
  const char* folder;
  bool integrated;
  const char* program_ini;   // probed: the file is put there
  const char* machine_copy;  // probed: the file is put there
};

void PrintTo(const SaveAndRestoreCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.folder) << (c.integrated ? " integrated" : " standalone");
}

class SaveAndRestoreTest : public testrun::RunFixture,
                           public ::testing::WithParamInterface<SaveAndRestoreCase> {};

TEST_P(SaveAndRestoreTest, PathsBelowTheSaveAndRestoreFolder) {
  const auto& c = GetParam();
  // SaveAndRestore in the Common section of the configuration ini names the folder below which the
  // copies are looked for.
  env.PutFile(testrun::kConfigurationIni,
              std::string("[Common]\r\nSaveAndRestore=") + c.folder + "\r\n");
  env.PutFile(testrun::kProgramIni, "");
  env.PutFile(c.program_ini, "");
  env.PutFile(c.machine_copy, "");
  state.Integrated = c.integrated;
  // Integrated runs take program.ini from the parameter folder below SaveAndRestore; standalone
  // runs keep the usual one.
  EXPECT_EQ(settings::GetProgramIniPath(state), c.program_ini);
  EXPECT_EQ(settings::GetPathMachineCopyMDB(state, testrun::kConfigurationIni), c.machine_copy);
}

// A trailing backslash on the folder gives the same paths with no doubled separator, and the
// machine copy lies below SaveAndRestore in both modes.
INSTANTIATE_TEST_SUITE_P(
    Folders, SaveAndRestoreTest,
    ::testing::Values(SaveAndRestoreCase{"E:\\Save", true, "E:\\Save\\parameter\\program.ini",
                                         "E:\\Save\\316_Orlix\\316_Orlix.mdb"},
                      SaveAndRestoreCase{"E:\\Save\\", true, "E:\\Save\\parameter\\program.ini",
                                         "E:\\Save\\316_Orlix\\316_Orlix.mdb"},
                      SaveAndRestoreCase{"E:\\Save", false, testrun::kProgramIni,
                                         "E:\\Save\\316_Orlix\\316_Orlix.mdb"}),
    [](const auto& info) {
      return testsupport::NumberedTestName(
          info.index,
          std::string(info.param.folder) + (info.param.integrated ? " integrated" : " standalone"));
    });

TEST_F(LocationTest, MissingMachineCopyGivesAnEmptyText) {
  env.PutFile(testrun::kConfigurationIni, "[Common]\r\nSaveAndRestore=E:\\Save\r\n");
  EXPECT_EQ(settings::GetPathMachineCopyMDB(state, testrun::kConfigurationIni), "");
  EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(LocationTest, MissingCfgFileIsShownAndEndsTheProgram) {
  ASSERT_THAT([&] { settings::GetCFGPath(state); }, testsupport::ExitsWith(2));
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  // The shown path is upper-cased, the title is the executable name, and the program exits with
  // code 2.
  EXPECT_EQ(env.MessageBoxes()[0].text, "File not found: \n\rD:\\PLANT\\316_ORLIX\\316_ORLIX.CFG");
  EXPECT_EQ(env.MessageBoxes()[0].flags, 16);
  EXPECT_EQ(env.MessageBoxes()[0].title, "316_Orlix_Config");
}

// With / as separator and the program at the root, the parameter folder becomes /parameter, and
// the empty project folder puts the unit database at /316_Orlix.
TEST(FilesystemRootTest, ProgramFolderAtTheRootOfASlashFilesystem) {
  platform::MemoryEnv env('/');
  env.AddFolder("/parameter");
  env.PutFile("/parameter/kv9configuration.ini", "");
  env.SetProgramFolder("/");
  run::Window window = shell::MakeMainWindow();
  run::RunState state(env, window, run::ReportStepFailure);
  EXPECT_EQ(settings::GetKV9ConfigurationIniPath(state), "/parameter/kv9configuration.ini");
  EXPECT_EQ(settings::GetPathOCXMDB(state), "/316_Orlix/316_Orlix.mdb");
}

}  // namespace
