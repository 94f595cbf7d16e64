// The EXTERNAL and LOGFILE switches and the run mode they choose.

#include "run/command_line.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/main_window_design.h"
#include "shell/run_fixture.h"
#include "support/failure_matchers.h"
#include "support/test_names.h"

namespace {

// One command line, the upper-cased values that ReadCommand must find for both keys, and the run
// mode these give. separator is the path separator the MemoryEnv is built with.
struct SwitchCase {
  const char* line;
  char separator;
  const char* external;  // value of EXTERNAL
  const char* logfile;   // value of LOGFILE
  bool integrated;
  bool silent;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.line);
}

// The key is found regardless of case, and its value after '=', ':' or a space is trimmed and
// upper-cased. Only EXTERNAL exactly KV9CFG makes the run integrated, and only exactly SILENT
// makes it silent, so "KV9CFG extra" is neither. The key is also found inside another value: in
// C:\EXTERNAL\x.log it is followed by x.log, which becomes X.LOG. With backslash paths a value
// runs on through spaces up to the next '/'.
const SwitchCase kSwitchCases[] = {
    {"", '\\', "", "", false, false},
    {"/external=silent", '\\', "SILENT", "", false, true},
    {"/EXTERNAL=KV9CFG", '\\', "KV9CFG", "", true, false},
    {"/EXTERNAL:KV9CFG", '\\', "KV9CFG", "", true, false},
    {"/EXTERNAL KV9CFG", '\\', "KV9CFG", "", true, false},
    {"/EXTERNAL=kv9cfg", '\\', "KV9CFG", "", true, false},
    {"/EXTERNAL=KV9CFG/LOGFILE=C:\\A.LOG", '\\', "KV9CFG", "C:\\A.LOG", true, false},
    {"/EXTERNAL=KV9CFG extra", '\\', "KV9CFG EXTRA", "", false, false},
    {"/LOGFILE=C:\\EXTERNAL\\x.log /EXTERNAL=KV9CFG", '\\', "X.LOG", "C:\\EXTERNAL\\X.LOG", false,
     false},
    {"/LOGFILE=C:\\Data\\Cfg Log.txt", '\\', "", "C:\\DATA\\CFG LOG.TXT", false, false},
    {"/EXTERNAL=", '\\', "", "", false, false},
    {"  /EXTERNAL=  SILENT  ", '\\', "SILENT", "", false, true},
    {"/EXTERNAL=OTHER", '\\', "OTHER", "", false, false},
    // Slash paths: a value ends only where the next switch starts.
    {"/EXTERNAL=KV9CFG/LOGFILE=/srv/log/a.log", '/', "KV9CFG", "/SRV/LOG/A.LOG", true, false},
    {"/LOGFILE=/srv/log/a.log /EXTERNAL=SILENT", '/', "SILENT", "/SRV/LOG/A.LOG", false, true},
    {"/EXTERNAL=KV9CFG /logfile=/var/log/x.txt", '/', "KV9CFG", "/VAR/LOG/X.TXT", true, false},
    {"/LOGFILE=/a/b/c", '/', "", "/A/B/C", false, false},
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, ValuesAndRunMode) {
  const SwitchCase& c = GetParam();
  platform::MemoryEnv env(c.separator);
  env.SetProgramFolder(c.separator == '\\' ? "D:\\Plant\\Bin" : "/plant/Bin");
  env.AddFolder(c.separator == '\\' ? "D:\\Plant\\Bin" : "/plant/Bin");
  env.SetCommandLine(c.line);
  run::Window window = shell::MakeMainWindow();
  // ReportStepFailure is the reporter a failing step goes through; in these rows no box may
  // appear.
  run::RunState state(env, window, run::ReportStepFailure);

  EXPECT_EQ(run::ReadCommand(state, c.line, "EXTERNAL"), c.external);
  EXPECT_EQ(run::ReadCommand(state, c.line, "LOGFILE"), c.logfile);
  // GetStartModeIntegrated returns the mode and also stores Integrated and Silent in the state, so
  // both fields are checked after it.
  EXPECT_EQ(run::GetStartModeIntegrated(state), c.integrated);
  EXPECT_EQ(state.Integrated, c.integrated);
  EXPECT_EQ(state.Silent, c.silent);
  EXPECT_EQ(run::GetPathLogfile(state), c.logfile);
  EXPECT_TRUE(env.MessageBoxes().empty()) << env.MessageBoxes().front().text;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) {
                           return testsupport::NumberedTestName(info.index, info.param.line);
                         });

class ReadCommandFailureTest : public testrun::RunFixture {};

// A key as the very last text asks for -1 characters: reported as error 5
// under ReadCommand, and the value is empty when the run goes on.
TEST_F(ReadCommandFailureTest, KeyAtTheEndIsReportedAndGivesAnEmptyValue) {
  env.SetCommandLine("/EXTERNAL");
  // The queued Yes answers the Resume question, so the run goes on with an empty value and stays
  // standalone and not silent.
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_FALSE(run::GetStartModeIntegrated(state));
  EXPECT_FALSE(state.Integrated);
  EXPECT_FALSE(state.Silent);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].title, "Unexpected error");
  const std::string log = Bytes(testrun::kErrorLog);
  EXPECT_TRUE(log.starts_with("Fehler in 316_Orlix / 316_Orlix_Config / ReadCommand (Nr. 5) :"))
      << log;
}

// No to the same question ends the run with exit code 2.
TEST_F(ReadCommandFailureTest, AnswerNoEndsTheRun) {
  env.SetCommandLine("/EXTERNAL");
  env.QueueAnswer(platform::mb::kIdNo);
  EXPECT_THAT([&] { run::GetStartModeIntegrated(state); }, testsupport::ExitsWith(2));
}

// Here the '=' follows the key, so zero characters are asked for, not -1, and nothing is logged.
TEST_F(ReadCommandFailureTest, OneCharacterAfterTheKeyIsNoFailure) {
  EXPECT_EQ(run::ReadCommand(state, "/EXTERNAL=", "EXTERNAL"), "");
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_EQ(Bytes(testrun::kErrorLog), "<absent>");
}

}  // namespace
