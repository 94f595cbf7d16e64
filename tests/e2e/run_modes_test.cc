// The built program run as a process on a project tree in a temporary folder:
// <tmp>/Bin/316_Orlix_Config, <tmp>/parameter/..., <tmp>/316_Orlix/316_Orlix.cfg.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/program_run.h"
#include "platform/message_box_rules.h"
#include "platform/windows1252.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Two machines named in the project's program INI. SetUp writes it as parameter/Program.ini, and
// tests that remove that file get the run's "no machine is configured" report instead.
constexpr char kTwoMachines[] =
    "[Project]\r\nNumberOfMachines=2\r\n[Machine1]\r\nMachineName=Line A\r\n"
    "[Machine2]\r\nMachineName=Line B\r\n";
// The cfg file as SetUp writes it. A run that gets to its end appends one [Info] section to
// exactly these bytes, so tests compare the whole file with kCfg plus the expected section. Plain
// kCfg means the run ended before writing.
constexpr char kCfg[] = "[Project]\r\nValidMachines=ALL\r\n";
// The [Info] section a standalone run appends. Integrated runs are expected to write the same keys
// with "Integrated" in S_Prog.
constexpr char kStandaloneInfo[] = "[Info]\r\nS_Prog=2.0.0 - Standalone\r\nS_Editor=666768\r\n";
// The language INI a first run writes next to the program in Bin. It is compared byte for byte,
// CRLF line ends included, both with the run's output and with the copy shipped in the Windows
// packaging.
constexpr char kLanguageIni[] =
    "[Language]\r\nLanguage=1031\r\n[1031]\r\nTTT_MainFrame_=0\r\nCaption_CommandOK_=\r\n"
    "Help1=0\r\nTTT_CommandOK_=0\r\nCaption_CommandCancel_=\r\nHelp2=0\r\n"
    "TTT_CommandCancel_=0\r\nCaption_CommandQuest_=\r\nTTT_CommandQuest_=0\r\n"
    "Caption_Header_=316_Orlix - Konfiguration D\xFCsenbeleimung 316\r\nTTT_Header_=0\r\n";

class ProgramRun : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp skips the test body too. Because it returns before folder_ is emplaced, no
  // temporary tree is made for a program that is not built.
  void SetUp() override {
    executable_ = e2e::BuiltProgram();
    if (!fs::exists(executable_)) GTEST_SKIP() << "not built: " << executable_;
    folder_.emplace("orlix-e2e");
    root_ = folder_->path();
    fs::create_directories(root_ / "Bin");
    fs::create_directories(root_ / "parameter");
    fs::create_directories(root_ / "316_Orlix");
    // The program runs from its copy inside the tree, so the files it reads and writes resolve
    // against this temporary root.
    fs::copy_file(executable_, e2e::ProgramInTree(root_));
    Put("parameter/Program.ini", kTwoMachines);
    Put("316_Orlix/316_Orlix.cfg", kCfg);
  }

  // Binary mode keeps the CRLF bytes exactly as given on every platform. The parent folder must
  // already exist, which SetUp ensures for parameter and 316_Orlix.
  void Put(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  // Gives nullopt when the file cannot be opened, so tests can tell an absent file from an empty
  // one. Binary mode keeps line ends as written.
  std::optional<std::string> Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs the program with the answers and close request given; the exit status.
  int Run(const std::string& arguments, const std::string& answers = "",
          std::optional<int> close_at = std::nullopt) {
    // The tests expect exit status 0 for a normal end, 1 after a failure report that was resumed,
    // and 2 when the run ended early.
    return e2e::RunProgram(root_, arguments, answers, close_at);
  }

  // The program reports paths upper-cased, so expected messages are built from the upper-cased
  // path rather than from root_ as it stands.
  std::string Upper(const fs::path& path) const { return platform::UpperCase(path.string()); }
  // A text as it stands inside a JSON string of the transcript.
  static std::string InJson(const std::string& text) {
    // JsonQuoted gives the text with its enclosing quotes; substr drops the first and last
    // character. For example, a path with a backslash keeps its JSON escaping, the backslash
    // doubled.
    const std::string quoted = platform::JsonQuoted(text);
    return quoted.substr(1, quoted.size() - 2);
  }
  std::string ErrorLogNotice() const {
    // The literal "\\n\\r" is the JSON-escaped form of the newline and carriage return the program
    // puts between message lines. KV9cfglog.txt at the root is the log used when no LOGFILE switch
    // is given.
    return "Error logged to \\n\\r" + InJson(Upper(root_ / "KV9cfglog.txt"));
  }
  // One JSON line per message box shown, each ending in "\n". It is empty when the run showed
  // none.
  std::string Transcript() const { return Read("transcript.jsonl").value_or(""); }
  // "<absent>" cannot be mistaken for any cfg content, so a missing file fails the equality checks
  // visibly.
  std::string Cfg() const { return Read("316_Orlix/316_Orlix.cfg").value_or("<absent>"); }

  fs::path executable_;
  std::optional<testsupport::TempFolder> folder_;
  fs::path root_;
};

TEST_F(ProgramRun, StandaloneRunWritesTheEditInfoAndTheLanguageIni) {
  EXPECT_EQ(Run(""), 0) << Read("stderr.txt").value_or("");
  EXPECT_EQ(Transcript(), "");
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
  EXPECT_EQ(Read("Bin/316_Orlix_Config.ini"), kLanguageIni);
  EXPECT_FALSE(Read("KV9cfglog.txt").has_value());
  // The Windows release ships the file a first run writes.
  std::ifstream shipped(testsupport::SourceDir() / "packaging" / "windows" / "316_Orlix_Config.ini",
                        std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shipped), {}), kLanguageIni);

  // A second run leaves the language INI byte for byte as it was.
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(Read("Bin/316_Orlix_Config.ini"), kLanguageIni);
  // Still one [Info] section after the second run: the edit info is replaced, not appended again.
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
}

TEST_F(ProgramRun, IntegratedRunReadsTheConfigurationIni) {
  Put("parameter/kv9configuration.ini", "[Common]\r\nNameM1=Line A\r\nNameM2=-\r\n");
  fs::create_directories(root_ / "logs");
  // With a configuration INI present no error occurs, so the LOGFILE path is never written and the
  // cfg gets the "Integrated" edit info.
  EXPECT_EQ(Run("/EXTERNAL=KV9CFG /LOGFILE=" + (root_ / "logs" / "cfg.log").string()), 0);
  EXPECT_EQ(Transcript(), "");
  EXPECT_EQ(Cfg(),
            std::string(kCfg) + "[Info]\r\nS_Prog=2.0.0 - Integrated\r\nS_Editor=666768\r\n");
}

TEST_F(ProgramRun, IntegratedRunReportsIntoTheLogfileOfItsSwitch) {
  // No configuration INI: no machine list, so the window set-up reports.
  fs::create_directories(root_ / "logs");
  // The single answer "yes" resumes after the report, hence status 1.
  EXPECT_EQ(Run("/EXTERNAL=KV9CFG /LOGFILE=" + (root_ / "logs" / "cfg.log").string(), "yes"), 1);
  // The switch value comes upper-cased; the folders resolve whatever their
  // letter case, the new file keeps the letters given.
  EXPECT_TRUE(
      Read("logs/CFG.LOG")
          .value_or("")
          .starts_with("Fehler in 316_Orlix / 316_Orlix_Config / SetupUserInterFace (Nr. 9) :"));
  // With a LOGFILE switch the default log at the root stays untouched.
  EXPECT_FALSE(Read("KV9cfglog.txt").has_value());
  EXPECT_NE(Transcript().find("Error logged to \\n\\r" + InJson(Upper(root_ / "logs" / "cfg.log"))),
            std::string::npos)
      << Transcript();
}

TEST_F(ProgramRun, MissingCfgFileShowsItsPathAndEnds) {
  fs::remove(root_ / "316_Orlix" / "316_Orlix.cfg");
  // Status 2 with a single OK box, and the cfg file is not created.
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Transcript(),
            "{\"title\":\"316_Orlix_Config\",\"flags\":16,\"text\":\"File not found: \\n\\r" +
                InJson(Upper(root_ / "316_Orlix" / "316_Orlix.cfg")) + "\",\"answer\":\"ok\"}\n");
  EXPECT_EQ(Cfg(), "<absent>");
}

TEST_F(ProgramRun, NoMachineIsReportedAndTheRunGoesOn) {
  fs::remove(root_ / "parameter" / "Program.ini");
  EXPECT_EQ(Run("", "yes"), 1);
  const std::string line = Read("KV9cfglog.txt").value_or("");
  const std::string head = "Fehler in 316_Orlix / 316_Orlix_Config / SetupUserInterFace (Nr. 9) :";
  // Both assertions stop the test before the substr below, so the size minus head minus 2 for the
  // CRLF cannot underflow.
  ASSERT_TRUE(line.starts_with(head)) << line;
  ASSERT_TRUE(line.ends_with("\r\n"));
  const std::string description = line.substr(head.size(), line.size() - head.size() - 2);
  // The description cut from the log line must appear unchanged in the box, between "Unexpected
  // error!" and the log notice.
  EXPECT_EQ(Transcript(),
            "{\"title\":\"Unexpected error\",\"flags\":20,\"text\":\"Unexpected error!\\n\\r" +
                description + "\\n\\r" + ErrorLogNotice() +
                "\\n\\rResume?\",\"answer\":\"yes\"}\n");
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
}

TEST_F(ProgramRun, FailureAnsweredNoEndsWithoutEditInfo) {
  fs::remove(root_ / "parameter" / "Program.ini");
  // Answering "no" ends with status 2 before any [Info] is written.
  EXPECT_EQ(Run("", "no"), 2);
  EXPECT_NE(Transcript().find("\"answer\":\"no\""), std::string::npos);
  EXPECT_EQ(Cfg(), kCfg);
}

TEST_F(ProgramRun, SilentRunLogsTheReportInsteadOfAskingAndGoesOn) {
  fs::remove(root_ / "parameter" / "Program.ini");
  // SILENT shows no box and needs no answers. The report goes to the error log and the service
  // pack log, and the run resumes.
  EXPECT_EQ(Run("/EXTERNAL=SILENT"), 1);
  EXPECT_EQ(Transcript(), "");
  const std::string log = Read("KV9cfglog.txt").value_or("");
  const std::string head = "Fehler in 316_Orlix / 316_Orlix_Config / SetupUserInterFace (Nr. 9) :";
  ASSERT_TRUE(log.starts_with(head)) << log;
  const std::string description = log.substr(head.size(), log.size() - head.size() - 2);
  // This log is not JSON, so the line breaks are the real "\n\r" bytes, not their escaped form.
  EXPECT_EQ(Read("VelmorServicePack.log"), "! Fault 316_Orlix_Config: Unexpected error!\n\r" +
                                               description + "\n\rError logged to \n\r" +
                                               Upper(root_ / "KV9cfglog.txt") + "\r\n");
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
}

// The question in its JSON-escaped form as the transcript holds it, trailing blank included.
constexpr char kCancelQuestion[] =
    "Cancel edits?\\n\\rRemark:\\n\\rUntil now no changes have been taken over ";

TEST_F(ProgramRun, GrantedCloseRequestEndsTheRun) {
  // A granted close ends with status 2, writes the cancel line to the error log, and leaves the
  // cfg as written.
  EXPECT_EQ(Run("", "yes", 1), 2);
  EXPECT_EQ(Transcript(), std::string("{\"title\":\"Cancel?\",\"flags\":308,\"text\":\"") +
                              kCancelQuestion + "\",\"answer\":\"yes\"}\n");
  EXPECT_EQ(Read("KV9cfglog.txt"), "Konfigurations-EXE wurde abgebrochen:     316_Orlix\r\n");
  EXPECT_EQ(Cfg(), kCfg);
}

TEST_F(ProgramRun, RefusedCloseRequestLetsTheRunGoOn) {
  EXPECT_EQ(Run("", "no", 1), 0);
  EXPECT_EQ(Transcript(), std::string("{\"title\":\"Cancel?\",\"flags\":308,\"text\":\"") +
                              kCancelQuestion + "\",\"answer\":\"no\"}\n");
  EXPECT_FALSE(Read("KV9cfglog.txt").has_value());
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
}

TEST_F(ProgramRun, UnansweredCloseRequestTakesNo) {
  // With no answer queued the question is taken as "no", so the run finishes with 0.
  EXPECT_EQ(Run("", "", 1), 0);
  EXPECT_NE(Transcript().find("\"answer\":\"no\""), std::string::npos);
}

TEST_F(ProgramRun, CommandLineKeyAtTheEndIsReportedUnderReadCommand) {
  // "/EXTERNAL" without a value is reported under ReadCommand, number 5. The resumed run still
  // counts as standalone, as the Info section shows.
  EXPECT_EQ(Run("/EXTERNAL", "yes"), 1);
  EXPECT_TRUE(Read("KV9cfglog.txt")
                  .value_or("")
                  .starts_with("Fehler in 316_Orlix / 316_Orlix_Config / ReadCommand (Nr. 5) :"));
  EXPECT_EQ(Cfg(), std::string(kCfg) + kStandaloneInfo);
}

}  // namespace

namespace {

// An error log that cannot be written (integrated mode with LOGFILE as the
// last text, so its value cannot be read): the report still reaches the
// user, saying why it was not logged; the write's failure goes to standard
// error once per report, and the run goes on to its normal end instead of
// reporting the reporter's own failure again and again.
TEST_F(ProgramRun, UnwritableErrorLogStillReportsAndTheRunGoesOn) {
  // Three answers are queued, yet the transcript must show only one box: the failing log write
  // does not raise further boxes.
  EXPECT_EQ(Run("/EXTERNAL=KV9CFG /LOGFILE", "yes,yes,yes"), 1);
  const std::string why = "Invalid procedure call: a negative number of characters was asked for";
  EXPECT_EQ(Transcript(),
            "{\"title\":\"Unexpected error\",\"flags\":20,\"text\":\"Unexpected error!\\n\\r"
            "Subscript out of range: no machine is configured\\n\\rError not logged: " +
                why + "\\n\\rResume?\",\"answer\":\"yes\"}\n");
  EXPECT_EQ(Cfg(),
            std::string(kCfg) + "[Info]\r\nS_Prog=2.0.0 - Integrated\r\nS_Editor=666768\r\n");
  const std::string standard_error = Read("stderr.txt").value_or("");
  EXPECT_TRUE(standard_error.starts_with("316_Orlix_Config: run-time error 5 (")) << standard_error;
  EXPECT_TRUE(standard_error.ends_with("): " + why + "\n")) << standard_error;
  // Exactly one newline means standard error received one line for the one report.
  EXPECT_EQ(std::count(standard_error.begin(), standard_error.end(), '\n'), 1) << standard_error;
}

}  // namespace
