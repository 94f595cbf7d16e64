// The failure report: error-log line, message box or service-pack entry, and
// the decision.

#include "run/error_sub.h"

#include <gtest/gtest.h>
#include <ostream>

#include "platform/faulty_env.h"
#include "run/log_files.h"
#include "run/procedure.h"
#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

// The procedure name is fixed as ReadCommand, so a row varies only the number, source and
// description.
struct LineCase {
  int number;
  const char* source;
  const char* description;
  const char* line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.number << " " << c.description;
}

class ErrorLogLineTest : public ::testing::TestWithParam<LineCase> {};

// The description follows the colon directly, with no space. A negative number keeps its sign, and
// an empty description leaves the line ending at the colon.
TEST_P(ErrorLogLineTest, Layout) {
  const auto& c = GetParam();
  EXPECT_EQ(run::ErrorLogLine("316_Orlix", c.number, c.source, c.description, "ReadCommand"),
            c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ErrorLogLineTest,
    ::testing::Values(
        LineCase{5, "316_Orlix_Config", "Invalid",
                 "Fehler in 316_Orlix / 316_Orlix_Config / ReadCommand (Nr. 5) :Invalid"},
        LineCase{-2147217900, "DAO", "x",
                 "Fehler in 316_Orlix / DAO / ReadCommand (Nr. -2147217900) :x"},
        LineCase{9999, "S", "", "Fehler in 316_Orlix / S / ReadCommand (Nr. 9999) :"}),
    [](const auto& info) {
      return testsupport::NumberedTestName(
          info.index, std::to_string(info.param.number) + " " + info.param.description);
    });

class ErrorSubTest : public testrun::RunFixture {
 protected:
  // Reports error 53 from GetCFGPath and turns the Decision into an int: these tests show 2 for
  // going on and 1 for ending the program.
  int Report(bool fatal, const char* description = "Something failed") {
    return static_cast<int>(run::ErrorSub(state, 53, "Src", description, "GetCFGPath", fatal));
  }
  // The lines are joined with "\n\r" in that order. The log path is shown upper-cased although the
  // file itself is KV9cfglog.txt in the parent of the program folder.
  static constexpr char kReport[] =
      "Unexpected error!\n\rSomething failed\n\rError logged to \n\rD:\\PLANT\\KV9CFGLOG.TXT";
  static constexpr char kLine[] =
      "Fehler in 316_Orlix / Src / GetCFGPath (Nr. 53) :Something failed";
};

TEST_F(ErrorSubTest, ResumeYesGoesOn) {
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_EQ(Report(false), 2);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].text, std::string(kReport) + "\n\rResume?");
  EXPECT_EQ(env.MessageBoxes()[0].title, "Unexpected error");
  EXPECT_EQ(env.MessageBoxes()[0].flags, 20);
  EXPECT_EQ(Bytes(testrun::kErrorLog), std::string(kLine) + "\r\n");
}

TEST_F(ErrorSubTest, ResumeNoEnds) {
  env.QueueAnswer(platform::mb::kIdNo);
  EXPECT_EQ(Report(false), 1);
}

// With no answer queued, the box counts as Yes.
TEST_F(ErrorSubTest, UnansweredResumeTakesYes) {
  EXPECT_EQ(Report(false), 2);
}

// A fatal report shows no Resume question and always ends the program.
TEST_F(ErrorSubTest, FatalOffersNoChoice) {
  EXPECT_EQ(Report(true), 1);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].text, kReport);
  EXPECT_EQ(env.MessageBoxes()[0].title, "Fatal error");
  EXPECT_EQ(env.MessageBoxes()[0].flags, 16);
}

// In silent mode no box appears. The report goes, with its prefix and CRLF, to the service-pack
// log, and even a fatal report goes on.
TEST_F(ErrorSubTest, SilentWritesTheServicePackLogEvenWhenFatal) {
  state.Silent = true;
  EXPECT_EQ(Report(true), 2);
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_EQ(Bytes(testrun::kServicePackLog),
            std::string("! Fault 316_Orlix_Config: ") + kReport + "\r\n");
  EXPECT_EQ(Bytes(testrun::kErrorLog), std::string(kLine) + "\r\n");
}

// An empty description leaves two separators in a row where its line would be.
TEST_F(ErrorSubTest, EmptyDescriptionLeavesAnEmptySecondLine) {
  Report(false, "");
  EXPECT_EQ(env.MessageBoxes()[0].text,
            "Unexpected error!\n\r\n\rError logged to \n\rD:\\PLANT\\KV9CFGLOG.TXT\n\rResume?");
}

// Each report is appended after what the log already held.
TEST_F(ErrorSubTest, TwoReportsAppendTwoEntries) {
  env.PutFile(testrun::kErrorLog, "old\r\n");
  Report(false);
  Report(false);
  EXPECT_EQ(Bytes(testrun::kErrorLog), "old\r\n" + std::string(kLine) + "\r\n" + kLine + "\r\n");
}

// The UTF-8 description is written in Windows-1252, so each of the two non-ASCII letters becomes a
// single byte.
TEST_F(ErrorSubTest, LogTextIsWrittenInWindows1252) {
  run::ErrorSub(state, 1, "S", "Größe", "P", false);
  EXPECT_EQ(Bytes(testrun::kErrorLog),
            "Fehler in 316_Orlix / S / P (Nr. 1) :Gr\xF6\xDF"
            "e\r\n");
}

// A log that cannot be written does not swallow the report: the box still
// shows it (saying where it was not logged), or in silent mode the
// service-pack log and standard error get it; the write's own failure is an
// extra line on standard error; the run goes on.
struct UnwritableLogCase {
  const char* name;
  bool silent;
  bool error_log_writable;
  bool service_pack_log_writable;
  const char* box;             // "" when no box
  const char* service_pack;    // the service-pack log afterwards
  const char* standard_error;  // everything written there
};

void PrintTo(const UnwritableLogCase& c, std::ostream* os) {
  *os << c.name;
}

class UnwritableLogTest : public testrun::RunFixture,
                          public ::testing::WithParamInterface<UnwritableLogCase> {};

// FailureReports counts the report even when no log could be written. Every row goes on: silent
// rows ask nothing, and the unanswered box counts as Yes.
TEST_P(UnwritableLogTest, TheReportStillReachesTheUser) {
  const auto& c = GetParam();
  // A read-only empty file makes the write fail with error 70. It also leaves "" rather than
  // "<absent>" as that log's content.
  if (!c.error_log_writable) env.PutFile(testrun::kErrorLog, "", /*read_only=*/true);
  if (!c.service_pack_log_writable) env.PutFile(testrun::kServicePackLog, "", /*read_only=*/true);
  state.Silent = c.silent;
  EXPECT_EQ(run::ErrorSub(state, 53, "Src", "Something failed", "GetCFGPath", false),
            run::Decision::kGoOn);
  EXPECT_EQ(state.FailureReports, 1);
  if (*c.box == '\0') {
    EXPECT_TRUE(env.MessageBoxes().empty());
  } else {
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].text, c.box);
  }
  EXPECT_EQ(Bytes(testrun::kServicePackLog), c.service_pack);
  EXPECT_EQ(env.StandardError(), c.standard_error);
}

// String-literal concatenation builds the expected texts from these pieces; the macros are
// undefined right after the suite.
#define ERROR_LOG_REFUSED "File is read-only: D:\\Plant\\KV9cfglog.txt"
#define SERVICE_PACK_LOG_REFUSED "File is read-only: C:\\VelmorServicePack.log"
#define NOT_LOGGED "Unexpected error!\n\rSomething failed\n\rError not logged: " ERROR_LOG_REFUSED

// Each failed log write adds its own "run-time error 70" line to standard error, ahead of the
// report. A silent report is echoed there with the "! Fault" prefix and plain "\n" in place of
// "\n\r". When the error log fails, the notice names the refusal instead of the path.
INSTANTIATE_TEST_SUITE_P(
    Logs, UnwritableLogTest,
    ::testing::Values(
        UnwritableLogCase{
            "BoxWithoutErrorLog", false, false, true, NOT_LOGGED "\n\rResume?", "<absent>",
            "316_Orlix_Config: run-time error 70 (MemoryEnv): " ERROR_LOG_REFUSED "\n"},
        UnwritableLogCase{"SilentWithoutErrorLog", true, false, true, "",
                          "! Fault 316_Orlix_Config: " NOT_LOGGED "\r\n",
                          "316_Orlix_Config: run-time error 70 (MemoryEnv): " ERROR_LOG_REFUSED "\n"
                          "! Fault 316_Orlix_Config: Unexpected error!\nSomething failed\n"
                          "Error not logged: " ERROR_LOG_REFUSED "\n"},
        UnwritableLogCase{
            "SilentWithoutServicePackLog", true, true, false, "", "",
            "316_Orlix_Config: run-time error 70 (MemoryEnv): " SERVICE_PACK_LOG_REFUSED "\n"
            "! Fault 316_Orlix_Config: Unexpected error!\nSomething failed\n"
            "Error logged to \nD:\\PLANT\\KV9CFGLOG.TXT\n"},
        UnwritableLogCase{
            "SilentWithoutEitherLog", true, false, false, "", "",
            "316_Orlix_Config: run-time error 70 (MemoryEnv): " ERROR_LOG_REFUSED "\n"
            "316_Orlix_Config: run-time error 70 (MemoryEnv): " SERVICE_PACK_LOG_REFUSED "\n"
            "! Fault 316_Orlix_Config: Unexpected error!\nSomething failed\n"
            "Error not logged: " ERROR_LOG_REFUSED "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ERROR_LOG_REFUSED
#undef SERVICE_PACK_LOG_REFUSED
#undef NOT_LOGGED

// A full disk: the same through the fault-injecting Env, and a report answered
// No still ends the run.
TEST_F(ErrorSubTest, FullDiskStillShowsTheReportAndTheAnswerDecides) {
  // FaultyEnv wraps env with a zero disk limit, so the error-log write fails with 61. Boxes and
  // answers still pass through env, which is why the answer is queued on env and the boxes are
  // read from it. The notice quotes the path as the failure gives it, not upper-cased.
  platform::FaultyEnv full(env);
  full.LimitDiskTo(0);
  run::RunState on_full_disk(full, window, run::ReportStepFailure);
  env.QueueAnswer(platform::mb::kIdNo);
  EXPECT_EQ(run::ErrorSub(on_full_disk, 53, "Src", "Something failed", "GetCFGPath", false),
            run::Decision::kEndProgram);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].text,
            "Unexpected error!\n\rSomething failed\n\rError not logged: Disk full writing "
            "'D:\\Plant\\KV9cfglog.txt'\n\rResume?");
  EXPECT_EQ(env.StandardError(),
            "316_Orlix_Config: run-time error 61 (FaultyEnv): Disk full writing "
            "'D:\\Plant\\KV9cfglog.txt'\n");
  EXPECT_EQ(Bytes(testrun::kErrorLog), "<absent>");
}

struct LogPathCase {
  const char* program_folder;
  const char* command_line;
  bool integrated;
  const char* log_path;
  const char* notice_path;
};

void PrintTo(const LogPathCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.program_folder) << " "
      << ::testing::PrintToString(c.command_line);
}

class LogPathTest : public testrun::RunFixture,
                    public ::testing::WithParamInterface<LogPathCase> {};

// WriteErrorLog writes the line and returns the notice. C:\Logs is added so that the LOGFILE
// folder exists.
TEST_P(LogPathTest, ErrorLogPlaceAndNotice) {
  const auto& c = GetParam();
  env.SetProgramFolder(c.program_folder);
  env.AddFolder("C:\\Logs");
  env.SetCommandLine(c.command_line);
  state.Integrated = c.integrated;
  EXPECT_EQ(run::WriteErrorLog(state, "x"), std::string("Error logged to \n\r") + c.notice_path);
  EXPECT_EQ(Bytes(c.log_path), "x\r\n");
}

// Standalone, the log goes to the parent of the program folder, or to the root when the program
// folder is the root. /LOGFILE is used only when the run is integrated.
INSTANTIATE_TEST_SUITE_P(
    Modes, LogPathTest,
    ::testing::Values(LogPathCase{"D:\\Plant\\Bin", "", false, "D:\\Plant\\KV9cfglog.txt",
                                  "D:\\PLANT\\KV9CFGLOG.TXT"},
                      LogPathCase{"C:\\", "", false, "C:\\KV9cfglog.txt", "C:\\KV9CFGLOG.TXT"},
                      LogPathCase{"D:\\Plant\\Bin", "/EXTERNAL=KV9CFG /LOGFILE=C:\\Logs\\cfg.log",
                                  true, "C:\\Logs\\cfg.log", "C:\\LOGS\\CFG.LOG"},
                      LogPathCase{"D:\\Plant\\Bin", "/LOGFILE=C:\\Logs\\cfg.log", false,
                                  "D:\\Plant\\KV9cfglog.txt", "D:\\PLANT\\KV9CFGLOG.TXT"}),
    [](const auto& info) {
      return testsupport::NumberedTestName(
          info.index, std::string(info.param.program_folder) + " " + info.param.command_line);
    });

class ProcedureTest : public testrun::RunFixture {
 protected:
  // Every step failure in these tests is error 70 with source Disk.
  static void Fail() { throw platform::Failure(70, "Disk", "Permission denied"); }
};

// Step catches the Failure and reports it with its own source but under the procedure's name. The
// rest of the failed step is skipped, so 99 is never pushed, and the next step runs because the
// unanswered box counts as Yes.
TEST_F(ProcedureTest, FailedStepIsReportedUnderTheProcedureNameAndTheNextStepRuns) {
  run::Procedure p(state, "WorkOnMDB");
  std::vector<int> ran;
  p.Step([&] { ran.push_back(1); });
  p.Step([&] {
    Fail();
    ran.push_back(99);
  });
  p.Step([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(Bytes(testrun::kErrorLog),
            "Fehler in 316_Orlix / Disk / WorkOnMDB (Nr. 70) :Permission denied\r\n");
}

// If treats a failed condition as true, so the block is entered. LoopBound gives no value for a
// failed bound, so the loop is skipped. Only the two failing calls show a box.
TEST_F(ProcedureTest, FailedTestEntersTheBlockAndFailedBoundSkipsTheLoop) {
  run::Procedure p(state, "P");
  EXPECT_TRUE(p.If([]() -> bool {
    Fail();
    return false;
  }));
  EXPECT_FALSE(p.If([] { return false; }));
  EXPECT_FALSE(p.LoopBound([]() -> int {
                  Fail();
                  return 3;
                }).has_value());
  EXPECT_EQ(p.LoopBound([] { return 3; }), 3);
  EXPECT_EQ(env.MessageBoxes().size(), 2u);
}

// No makes the decision end the program: Step throws ProcessExit straight out, so the code after
// it never runs.
TEST_F(ProcedureTest, AnswerNoEndsTheProgramAtOnce) {
  env.QueueAnswer(platform::mb::kIdNo);
  run::Procedure p(state, "P");
  bool later = false;
  EXPECT_THROW(
      {
        p.Step([] { Fail(); });
        later = true;
      },
      platform::ProcessExit);
  EXPECT_FALSE(later);
}

// A failure of the reporting path is not reported through it again: it
// leaves the procedure as a failure of its caller's step.
TEST_F(ProcedureTest, FailureWhileReportingPassesToTheCaller) {
  // This reporter replaces ReportStepFailure. When it throws, Step lets that Failure out to the
  // caller instead of reporting it again, and no box is shown.
  run::RunState failing_reporter(
      env, window, [](run::RunState&, const platform::Failure&, std::string_view) -> run::Decision {
        throw platform::Failure(57, "Reporter", "Device I/O error");
      });
  run::Procedure p(failing_reporter, "P");
  EXPECT_THROW(p.Step([] { Fail(); }), platform::Failure);
  EXPECT_TRUE(env.MessageBoxes().empty());
}

}  // namespace
