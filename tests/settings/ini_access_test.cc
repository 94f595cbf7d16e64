// Reading and writing profile entries with the program's defaults.

#include "settings/ini_access.h"

#include <gtest/gtest.h>
#include <ostream>

#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

constexpr char kFile[] = "D:\\Plant\\parameter\\test.ini";

struct ReadCase {
  const char* content;  // the [Project] section's entry line, or "" for none
  const char* text;
  int integer;
  bool boolean;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.content);
}

// A missing entry or value gives "", -1 and false; text is trimmed of spaces; the integer takes
// the leading digits, so 12abc gives 12 and abc 0; the boolean is true only for true in any letter
// case, not for 1 or yes; keys match without regard to case, and both 16-bit limits read back
// whole.
const ReadCase kReadCases[] = {
    {"", "", -1, false},
    {"Key=", "", -1, false},
    {"Key=-1", "-1", -1, false},
    {"Key=abc", "abc", 0, false},
    {"Key=12abc", "12abc", 12, false},
    {"Key=  42  ", "42", 42, false},
    {"Key=true", "true", 0, true},
    {"Key=True", "True", 0, true},
    {"Key= TRUE ", "TRUE", 0, true},
    {"Key=1", "1", 1, false},
    {"Key=yes", "yes", 0, false},
    {"key=32767", "32767", 32767, false},
    {"KEY=-32768", "-32768", -32768, false},
};

class IniReadTest : public testrun::RunFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, TextIntegerAndBoolean) {
  // The header is written in lower case while the reads ask for Project, so section names match
  // without regard to case.
  env.PutFile(kFile, std::string("[project]\r\n") + GetParam().content + "\r\n");
  EXPECT_EQ(settings::LoadIniString(state, "Project", "Key", kFile), GetParam().text);
  EXPECT_EQ(settings::LoadIniInteger(state, "Project", "Key", kFile), GetParam().integer);
  EXPECT_EQ(settings::LoadIniBoolean(state, "Project", "Key", kFile), GetParam().boolean);
  EXPECT_TRUE(env.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                           return testsupport::NumberedTestName(info.index, info.param.content);
                         });

class IniTest : public testrun::RunFixture {};

TEST_F(IniTest, MissingFileAndEmptyPathGiveTheDefaults) {
  // Covers both a file that does not exist and an empty path.
  for (const char* path : {kFile, ""}) {
    EXPECT_EQ(settings::LoadIniString(state, "Project", "Key", path), "");
    EXPECT_EQ(settings::LoadIniInteger(state, "Project", "Key", path), -1);
    EXPECT_FALSE(settings::LoadIniBoolean(state, "Project", "Key", path));
  }
  EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST_F(IniTest, LongValueIsCutTo254Characters) {
  env.PutFile(kFile, "[S]\r\nK=" + std::string(300, 'x') + "\r\n");
  // 300 x's are read back as 254.
  EXPECT_EQ(settings::LoadIniString(state, "S", "K", kFile), std::string(254, 'x'));
}

TEST_F(IniTest, ValueBeyond16BitsIsReportedAsOverflowAndGivesZero) {
  // 40000 lies above 32767, the largest 16-bit value.
  env.PutFile(kFile, "[S]\r\nK=40000\r\n");
  // Answers the message the overflow raises, so the call returns its 0.
  env.QueueAnswer(platform::mb::kIdYes);
  EXPECT_EQ(settings::LoadIniInteger(state, "S", "K", kFile), 0);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  const std::string log = Bytes(testrun::kErrorLog);
  EXPECT_TRUE(log.starts_with("Fehler in 316_Orlix / 316_Orlix_Config / LoadIniInteger (Nr. 6) :"))
      << log;
}

TEST_F(IniTest, WindowsLettersAreReadBackAsWritten) {
  // Arguments are value, section and key, then the path; 1 means the entry was written.
  EXPECT_EQ(settings::SaveIni(state, "Düsenbeleimung", "Ü", "Größe", kFile), 1);
  // Each of these letters is stored as a single byte, not as a multi-byte sequence.
  EXPECT_EQ(Bytes(kFile),
            "[\xDC]\r\nGr\xF6\xDF"
            "e=D\xFCsenbeleimung\r\n");
  // Section and key still match across letter case, even for these letters.
  EXPECT_EQ(settings::LoadIniString(state, "ü", "GRÖßE", kFile), "Düsenbeleimung");
}

TEST_F(IniTest, SecondWriteReplacesTheValueInPlace) {
  env.PutFile(kFile, "; head\r\n[Info]\r\nS_Prog=1.0.0\r\nOther=x\r\n");
  // The lower-case section and key still find the existing entry.
  EXPECT_EQ(settings::SaveIni(state, "2.0.0 - Standalone", "info", "s_prog", kFile), 1);
  EXPECT_EQ(settings::SaveIni(state, "2.0.0 - Integrated", "Info", "S_Prog", kFile), 1);
  // The comment line, the header's spelling and the other entry stay; only the value changes.
  EXPECT_EQ(Bytes(kFile), "; head\r\n[Info]\r\nS_Prog=2.0.0 - Integrated\r\nOther=x\r\n");
}

TEST_F(IniTest, WriteCreatesTheFileWithItsSection) {
  EXPECT_EQ(settings::SaveIni(state, "v", "Sec", "Key", kFile), 1);
  EXPECT_EQ(Bytes(kFile), "[Sec]\r\nKey=v\r\n");
}

TEST_F(IniTest, RefusedWriteGivesZeroWithoutAMessage) {
  // A read-only file and a path in a folder that does not exist both give 0.
  env.PutFile(kFile, "[S]\r\nK=1\r\n", /*read_only=*/true);
  EXPECT_EQ(settings::SaveIni(state, "2", "S", "K", kFile), 0);
  EXPECT_EQ(settings::SaveIni(state, "2", "S", "K", "E:\\nowhere\\x.ini"), 0);
  EXPECT_EQ(Bytes(kFile), "[S]\r\nK=1\r\n");
  EXPECT_TRUE(env.MessageBoxes().empty());
}

// Files that are no proper profile files still read without a crash or a hang.
TEST_F(IniTest, OddFilesReadWithoutTrouble) {
  // NUL bytes, CR-only and LF-only line ends, a 100000-character value with no final line end, and
  // 3 MiB of opening brackets.
  const std::string odd[] = {
      std::string("\0\xFF\x01[S]\0K=1", 9),
      "[S]\rK=cr only\r[T]\nK=lf\r\n",
      "[S]\r\nK=" + std::string(100000, 'y'),
      std::string(3 * 1024 * 1024, '['),
  };
  for (const auto& bytes : odd) {
    env.PutFile(kFile, bytes);
    settings::LoadIniString(state, "S", "K", kFile);
    settings::LoadIniInteger(state, "S", "K", kFile);
    // Each odd file still takes a write that then reads back as v.
    EXPECT_EQ(settings::SaveIni(state, "v", "S", "K", kFile), 1);
    EXPECT_EQ(settings::LoadIniString(state, "S", "K", kFile), "v");
  }
}

}  // namespace
