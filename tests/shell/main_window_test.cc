// The load step as the whole run, against an in-memory project.

#include "shell/main_window.h"

#include <gtest/gtest.h>

#include "shell/main_window_design.h"
#include "shell/run_fixture.h"

namespace {

// Two named machines; the load step lists them after the empty slot 0.
constexpr char kTwoMachines[] =
    "[Project]\r\nNumberOfMachines=2\r\n[Machine1]\r\nMachineName=Line A\r\n"
    "[Machine2]\r\nMachineName=Line B\r\n";
// Comparing the cfg file with these bytes after a run shows whether the run appended its [Info]
// section.
constexpr char kCfgFile[] = "[Project]\r\nValidMachines=ALL\r\n";

class RunTest : public testrun::RunFixture {
 protected:
  // Each test starts standalone with the program ini, the cfg file and a single environment
  // variable; tests change only what they need.
  RunTest() {
    env.PutFile(testrun::kProgramIni, kTwoMachines);
    env.PutFile(testrun::kCfg, kCfgFile);
    env.SetEnvironment({"USER=abc"});
  }

  // Runs the load step; the exit status the run ended with, or -1 when it returned.
  int Run() {
    // Form_Load ends the simulated process by throwing ProcessExit; the status it carries is
    // returned, and -1 marks a run that came back without exiting.
    try {
      shell::Form_Load(state);
    } catch (const platform::ProcessExit& exit) {
      return exit.status;
    }
    return -1;
  }

  // [Info] appears only once the run has written its edit info (S_Prog and S_Editor, as the first
  // test shows).
  bool CfgHasEditInfo() { return Bytes(testrun::kCfg).find("[Info]") != std::string::npos; }
};

TEST_F(RunTest, StandaloneRunEndsCleanlyThroughCloseMe) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(env.MessageBoxes().empty());
  // The caption takes the last folder of the program folder ("D:\Plant\Bin" gives "Bin") and the
  // run mode.
  EXPECT_EQ(window.caption, "Erweiterte Konfiguration Bin - standalone");
  EXPECT_TRUE(window.Find("CommandOK").enabled);
  EXPECT_TRUE(window.Find("CommandCancel").enabled);
  EXPECT_EQ(window.mouse_pointer, run::MousePointer::kDefault);
  ASSERT_TRUE(state.MachineNames.has_value());
  EXPECT_EQ(*state.MachineNames, (std::vector<std::string>{"", "Line A", "Line B"}));
  EXPECT_EQ(Bytes(testrun::kCfg),
            std::string(kCfgFile) + "[Info]\r\nS_Prog=2.0.0 - Standalone\r\nS_Editor=666768\r\n");
  EXPECT_EQ(Bytes(testrun::kErrorLog), "<absent>");
}

TEST_F(RunTest, IntegratedCaptionNamesTheProgramFolder) {
  // /EXTERNAL=KV9CFG makes the run integrated; the cfg file is then expected inside the program
  // folder, the configuration ini in a parameter folder beside it.
  env.SetProgramFolder("C:\\Plant\\HMI\\316_Orlix");
  env.AddFolder("C:\\Plant\\HMI\\316_Orlix");
  env.AddFolder("C:\\Plant\\HMI\\316_Orlix\\316_Orlix");
  env.PutFile("C:\\Plant\\HMI\\316_Orlix\\316_Orlix.cfg", kCfgFile);
  env.PutFile("C:\\Plant\\HMI\\parameter\\kv9configuration.ini", "[Common]\r\nNameM1=Line A\r\n");
  env.SetCommandLine("/EXTERNAL=KV9CFG /LOGFILE=C:\\Plant\\cfg.log");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(window.caption, "Erweiterte Konfiguration 316_Orlix - integriert");
}

TEST_F(RunTest, ProgramFolderAtADriveRootLeavesTwoBlanks) {
  // With a drive root the last folder name is empty, so the caption holds two blanks in a row.
  env.SetProgramFolder("C:\\");
  // The queued Yes answers any box the run may raise in this setup.
  env.QueueAnswer(platform::mb::kIdYes);
  Run();
  EXPECT_EQ(window.caption, "Erweiterte Konfiguration  - standalone");
}

TEST_F(RunTest, SilentRunShowsNoBoxAndDisablesTheButtons) {
  env.SetCommandLine("/EXTERNAL=SILENT");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_EQ(window.caption, "Erweiterte Konfiguration Bin - standalone");
  // A silent run disables both buttons yet still writes the edit info.
  EXPECT_FALSE(window.Find("CommandOK").enabled);
  EXPECT_FALSE(window.Find("CommandCancel").enabled);
  EXPECT_TRUE(CfgHasEditInfo());
}

TEST_F(RunTest, NoMachineIsReportedBySetupUserInterFaceAndTheRunGoesOn) {
  // Without the program ini there is no machine; SetupUserInterFace reports failure 9 in one
  // "Unexpected error" box, the queued Yes resumes, and the run goes on to write the edit info but
  // ends with status 1.
  env.RemoveFile(testrun::kProgramIni);
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].title, "Unexpected error");
  EXPECT_EQ(env.MessageBoxes()[0].flags, 20);
  const std::string log = Bytes(testrun::kErrorLog);
  EXPECT_TRUE(
      log.starts_with("Fehler in 316_Orlix / 316_Orlix_Config / SetupUserInterFace (Nr. 9) :"))
      << log;
  // The first CRLF being the last two bytes proves the error log holds exactly one entry.
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one entry only";
  EXPECT_TRUE(CfgHasEditInfo());
}

TEST_F(RunTest, FailureAnsweredNoEndsWithoutEditInfo) {
  env.RemoveFile(testrun::kProgramIni);
  // The same failure answered No ends the run with status 2 before the edit info, so the cfg file
  // keeps its bytes.
  env.QueueAnswer(platform::mb::kIdNo);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Bytes(testrun::kCfg), kCfgFile);
}

TEST_F(RunTest, MissingCfgFileShowsItsPathAndEnds) {
  env.RemoveFile(testrun::kCfg);
  EXPECT_EQ(Run(), 2);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  // The box shows the cfg path in upper case, not as kCfg spells it.
  EXPECT_EQ(env.MessageBoxes()[0].text, "File not found: \n\rD:\\PLANT\\316_ORLIX\\316_ORLIX.CFG");
  EXPECT_EQ(env.MessageBoxes()[0].title, "316_Orlix_Config");
  EXPECT_EQ(env.MessageBoxes()[0].flags, 16);
}

TEST_F(RunTest, MissingCfgFileInSilentModeIsLogged) {
  env.RemoveFile(testrun::kCfg);
  env.SetCommandLine("/EXTERNAL=SILENT");
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(env.MessageBoxes().empty());
  // In silent mode the same text goes to the service-pack log after "! Fault 316_Orlix_Config: ",
  // ended by CRLF.
  EXPECT_EQ(
      Bytes(testrun::kServicePackLog),
      "! Fault 316_Orlix_Config: File not found: \n\rD:\\PLANT\\316_ORLIX\\316_ORLIX.CFG\r\n");
}

TEST_F(RunTest, GrantedCloseRequestEndsTheRunAtOnce) {
  // A close request at the first poll, granted with Yes, logs the cancel and ends the run at once
  // with status 2, leaving the cfg file untouched.
  env.RaiseCloseRequestAtPoll(1);
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_EQ(Run(), 2);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].title, "Cancel?");
  EXPECT_EQ(Bytes(testrun::kErrorLog), "Konfigurations-EXE wurde abgebrochen:     316_Orlix\r\n");
  EXPECT_EQ(Bytes(testrun::kCfg), kCfgFile);
}

TEST_F(RunTest, RefusedCloseRequestLetsTheRunGoOn) {
  env.RaiseCloseRequestAtPoll(1);
  // No refuses the close, and the run ends normally with status 0 and the edit info.
  env.QueueAnswer(platform::mb::kIdNo);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].title, "Cancel?");
  EXPECT_TRUE(CfgHasEditInfo());
}

TEST_F(RunTest, CloseRequestInSilentModeIsGrantedWithoutABox) {
  env.SetCommandLine("/EXTERNAL=SILENT");
  // The first polls come before the run mode is known; the sixth comes after.
  env.RaiseCloseRequestAtPoll(6);
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_TRUE(
      Bytes(testrun::kServicePackLog).starts_with("! Fault 316_Orlix_Config: Cancel edits?"));
}

// The first run writes the language ini with its defaults; a second load over the same env must
// leave it byte for byte.
TEST_F(RunTest, LanguageIniIsWrittenOnTheFirstRunAndKeptOnTheSecond) {
  EXPECT_EQ(Run(), 0);
  const std::string first = Bytes(testrun::kLanguageIni);
  EXPECT_EQ(first,
            "[Language]\r\nLanguage=1031\r\n[1031]\r\nTTT_MainFrame_=0\r\nCaption_CommandOK_=\r\n"
            "Help1=0\r\nTTT_CommandOK_=0\r\nCaption_CommandCancel_=\r\nHelp2=0\r\n"
            "TTT_CommandCancel_=0\r\nCaption_CommandQuest_=\r\nTTT_CommandQuest_=0\r\n"
            "Caption_Header_=316_Orlix - Konfiguration D\xFC"
            "senbeleimung 316\r\nTTT_Header_=0\r\n");

  run::Window second_window = shell::MakeMainWindow();
  // A fresh window and RunState over the same env, so the second load sees the files the first one
  // wrote.
  run::RunState second(env, second_window, run::ReportStepFailure);
  try {
    shell::Form_Load(second);
  } catch (const platform::ProcessExit&) {
  }
  EXPECT_EQ(Bytes(testrun::kLanguageIni), first);
}

}  // namespace
