// Our profile service beyond the recorded cases: the exact bytes a write
// leaves, robustness against odd and large input, and the service's own
// contract (defaults, the 254-character limit, code page, refused writes).

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "platform/memory_env.h"
#include "platform/profile_bytes.h"
#include "platform/profile_file.h"

namespace platform {
namespace {

using namespace std::string_literals;

// One table row: the file bytes before, the section, key and value written, and the exact bytes
// the edit must leave.
struct EditCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

// googletest finds this overload by argument lookup and prints a failing row as its name alone,
// instead of dumping its long byte strings.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyItsOwnLine) {
  const EditCase& c = GetParam();
  EXPECT_EQ(EditProfileValue(c.before, c.section, c.key, c.value), c.after);
  // The edit is run again and its key read back, and the read must equal the written value passed
  // through TrimProfileBlanks. So each row also proves that an edit and a lookup agree.
  EXPECT_EQ(
      LookUpProfileValue(EditProfileValue(c.before, c.section, c.key, c.value), c.section, c.key),
      std::string(TrimProfileBlanks(c.value)));
}

// Section and key names match regardless of letter case ("s"/"a" find "[S]"/"A"), and the blanks
// around an old value stay where they were. A new key takes the file's own line ending, or "\r\n"
// in an empty file. It goes after the section's last entry, ahead of any blank lines. Byte order
// mark bytes glued to "[S]" stop that line from counting as a header, so a second [S] is appended.
// In the last row, byte 0xF6 matches 0xD6 and 0xE4 matches 0xC4.
INSTANTIATE_TEST_SUITE_P(
    Writes, ProfileEdit,
    ::testing::Values(
        EditCase{"LfFileKeepsLfAndBlankLines", "; c\n[S]\nA=1\n\nB=2\n", "S", "A", "9",
                 "; c\n[S]\nA=9\n\nB=2\n"},
        EditCase{"CrOnlyFileGetsCrForNewKey", "[S]\rA=1\r[T]\rC=3\r", "S", "B", "2",
                 "[S]\rA=1\rB=2\r[T]\rC=3\r"},
        EditCase{"SpacingAroundValueStays", "[S]\r\n  A  =  1  \r\n", "s", "a", "x",
                 "[S]\r\n  A  =  x  \r\n"},
        EditCase{"EmptyValueFilledAfterEquals", "[S]\r\nA=\r\n", "S", "A", "x", "[S]\r\nA=x\r\n"},
        EditCase{"KeyWithoutEqualsGetsOne", "[S]\r\nKey\r\nB=2\r\n", "S", "KEY", "v",
                 "[S]\r\nKey=v\r\nB=2\r\n"},
        EditCase{"QuotedValueReplacedWhole", "[S]\r\nA=\"x y\"\r\n", "S", "A", "z",
                 "[S]\r\nA=z\r\n"},
        EditCase{"LastLineWithoutLineEndReplaced", "[S]\r\nA=1\r\nB=2", "S", "B", "3",
                 "[S]\r\nA=1\r\nB=3"},
        EditCase{"KeyAddedAfterLastLineWithoutLineEnd", "[S]\r\nA=1", "S", "B", "2",
                 "[S]\r\nA=1\r\nB=2\r\n"},
        EditCase{"KeyGoesBeforeTrailingBlankLines", "[S]\r\nA=1\r\n\r\n\r\n[T]\r\n", "S", "N", "x",
                 "[S]\r\nA=1\r\nN=x\r\n\r\n\r\n[T]\r\n"},
        EditCase{"KeyGoesAfterEmptySectionHeader", "[S] tail\n[T]\n", "S", "N", "x",
                 "[S] tail\nN=x\n[T]\n"},
        EditCase{"OnlyFirstCopyOfSectionEdited", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "B", "5",
                 "[S]\r\nA=1\r\nB=5\r\n[S]\r\nB=2\r\n"},
        EditCase{"FirstCopyOfKeyEdited", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "3",
                 "[S]\r\nA=3\r\nA=2\r\n"},
        EditCase{"NewSectionAppendedAtEnd", "[S]\nA=1\n\n", "New", "K", "v",
                 "[S]\nA=1\n\n[New]\nK=v\n"},
        EditCase{"NewNamesWrittenTrimmed", "", " Spaced ", " Key ", "v", "[Spaced]\r\nKey=v\r\n"},
        EditCase{"LeadingEntriesAreSectionBlank", "A=1\r\n[S]\r\n", "", "B", "2",
                 "A=1\r\nB=2\r\n[S]\r\n"},
        EditCase{"ByteOrderMarkIsNoSection", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "2",
                 "\xEF\xBB\xBF[S]\r\nA=1\r\n[S]\r\nA=2\r\n"},
        EditCase{"NulInOtherLineKept", "[S]\r\nA=a\0b\r\nB=2\r\n"s, "S", "B", "3",
                 "[S]\r\nA=a\0b\r\nB=3\r\n"s},
        EditCase{"LetterCaseBeyondAscii",
                 "[Gr\xF6\xDF"
                 "e]\r\n\xC4=1\r\n",
                 "GR\xD6\xDF"
                 "E",
                 "\xE4", "2",
                 "[Gr\xF6\xDF"
                 "e]\r\n\xC4=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs that must neither crash nor hang, with what a read then gives.
struct OddInput {
  const char* name;
  std::string bytes;
  std::string key;  // in section S
  // std::nullopt means the lookup must find no such key.
  std::optional<std::string> value;
};

void PrintTo(const OddInput& c, std::ostream* os) {
  *os << c.name;
}

class ProfileOddInput : public ::testing::TestWithParam<OddInput> {};

// After "Added=yes" is written into S, the new key must read back and the original key must read
// exactly as before, so the edit may not disturb existing entries even in garbage.
TEST_P(ProfileOddInput, ReadsAndWritesWithoutTrouble) {
  const OddInput& c = GetParam();
  EXPECT_EQ(LookUpProfileValue(c.bytes, "S", c.key), c.value);
  const std::string edited = EditProfileValue(c.bytes, "S", "Added", "yes");
  EXPECT_EQ(LookUpProfileValue(edited, "S", "Added"), "yes");
  EXPECT_EQ(LookUpProfileValue(edited, "S", c.key), c.value);
}

// Since 37 is odd, b*37 mod 256 visits every byte once, so each block of 256 holds all byte
// values, NUL, CR, LF, '[' and '=' included. For example, b=1 with r=0 gives 37, and b=0 with r=1
// gives 1. Adding r reorders later blocks. A repeat of 64 gives 16384 bytes.
std::string AllBytes(int repeat) {
  std::string bytes;
  for (int r = 0; r < repeat; ++r) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * 37 + r) & 0xFF);
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, ProfileOddInput,
    ::testing::Values(
        OddInput{"BinaryGarbageBeforeSection", AllBytes(64) + "\r\n[S]\r\nK=v\r\n", "K", "v"},
        OddInput{"BinaryGarbageInsideSection", "[S]\r\nK=v\r\n" + AllBytes(64), "K", "v"},
        OddInput{"NoFinalLineEnd", "[S]\r\nK=v", "K", "v"},
        OddInput{"CrOnly", "[S]\rX=1\rK=v", "K", "v"},
        OddInput{"MixedLineEnds", "[S]\n\rX=1\r\r\nK=v\n", "K", "v"},
        OddInput{"LongLineWithoutEquals", "[S]\r\n" + std::string(100000, 'x') + "\r\nK=v\r\n", "K",
                 "v"},
        OddInput{"LongValue", "[S]\r\nK=" + std::string(100000, 'v') + "\r\n", "K",
                 std::string(100000, 'v')},
        OddInput{"OnlyLineEnds", std::string(10000, '\n'), "K", std::nullopt},
        OddInput{"ManySections",
                 [] {
                   std::string s;
                   // 20000 other sections come first, so the lookup must pass all of them before
                   // reaching S, the last section.
                   for (int i = 0; i < 20000; ++i) s += "[T" + std::to_string(i) + "]\nA=1\n";
                   return s + "[S]\nK=v\n";
                 }(),
                 "K", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leading space, tab and vertical tab are skipped. One sign must be followed directly by digits,
// and reading stops at the first non-digit, so "0x1F" gives 0. Anything beyond the int32 range
// gives {0, true}, while leading zeros alone never overflow. The minimum is written as -2147483647
// - 1 because 2147483648 does not fit in an int literal.
TEST(ProfileIntegers, ReadDecimalAtStartAndTellOverflow) {
  struct Row {
    const char* text;
    ProfileInteger expected;
  } rows[] = {
      {"42abc", {42, false}},
      {"-17", {-17, false}},
      {"+5", {5, false}},
      {"abc", {0, false}},
      {"0x1F", {0, false}},
      {"--5", {0, false}},
      {"40000", {40000, false}},
      {"2147483647", {2147483647, false}},
      {"-2147483648", {-2147483647 - 1, false}},
      {"2147483648", {0, true}},
      {"-2147483649", {0, true}},
      {"99999999999999999999999", {0, true}},
      {"0000000000000000000000000000000000007", {7, false}},
      {" 12", {12, false}},
      {"\t\v42", {42, false}},
      {" - 7", {0, false}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseProfileInteger(row.text), row.expected) << row.text;
  }
}

// --- The service over an Env ------------------------------------------------------

class ProfileService : public ::testing::Test {
 protected:
  // Writes fail when the folder is missing, so every test starts with /cfg present.
  void SetUp() override { env_.AddFolder("/cfg"); }
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                   std::string_view path = "/cfg/a.ini") {
    return ReadProfileString(env_, section, key, fallback, path);
  }
  MemoryEnv env_;
};

// Only trailing blanks are cut from a default: 255 spaces become "", and "  x  " keeps its leading
// blanks. An empty value and a value of "" both read as the default. A missing file, an empty path
// and a folder path also read as the default.
TEST_F(ProfileService, AbsentOrEmptyReadsAsDefaultWithoutTrailingBlanks) {
  env_.PutFile("/cfg/a.ini", "[S]\r\nEmpty=\r\nQuoted=\"\"\r\n");
  const std::string blanks(255, ' ');
  EXPECT_EQ(Read("S", "Missing", blanks), "");
  EXPECT_EQ(Read("S", "Empty", "fallback  "), "fallback");
  EXPECT_EQ(Read("S", "Quoted", "  x  "), "  x");
  EXPECT_EQ(Read("S", "Any", "d", "/cfg/none.ini"), "d");
  EXPECT_EQ(Read("S", "Any", "d", ""), "d");
  EXPECT_EQ(Read("S", "Any", "d", "/cfg"), "d");
  EXPECT_EQ(ReadProfileInt(env_, "S", "Empty", -1, "/cfg/a.ini"), (ProfileInteger{-1, false}));
}

// Quotes are stripped first, and the blanks inside them are then skipped by the integer parsing.
// E=" " gives 0, not the default -1, so unlike an empty value it counts as present.
TEST_F(ProfileService, QuotedNumbersWithBlanksInsideTheQuotesReadAsTheirNumber) {
  env_.PutFile("/cfg/a.ini",
               "[S]\r\nA=\" 12\"\r\nB=' -7'\r\nC=\"\t42\"\r\nD=\" +3\"\r\nE=\" \"\r\n");
  const struct {
    const char* key;
    std::int32_t expected;
  } rows[] = {{"A", 12}, {"B", -7}, {"C", 42}, {"D", 3}, {"E", 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(ReadProfileInt(env_, "S", row.key, -1, "/cfg/a.ini"),
              (ProfileInteger{row.expected, false}))
        << row.key;
  }
}

// The limit counts characters, not bytes. The file is read as Windows-1252, so 250 'a' plus the
// first four high bytes make 254 characters, which are 258 bytes in UTF-8 (U+00E4 to U+00DF). The
// 0x80 byte and "tail" are dropped. A 300-character default is cut the same way.
TEST_F(ProfileService, TextReadsAreCutTo254Characters) {
  const std::string long_value = std::string(250, 'a') + "\xE4\xF6\xFC\xDF\x80" + "tail";
  env_.PutFile("/cfg/a.ini", "[S]\r\nK=" + long_value + "\r\n");
  const std::string got = Read("S", "K", "");
  EXPECT_EQ(got, std::string(250, 'a') + "\u00E4\u00F6\u00FC\u00DF");
  EXPECT_EQ(Read("S", "Missing", std::string(300, 'd')), std::string(254, 'd'));
}

// Names and values are given in UTF-8 and stored as Windows-1252. U+20AC becomes byte 0x80, and
// U+0100, which has no byte there, becomes '?' and reads back as "?".
TEST_F(ProfileService, ConvertsBetweenUtf8AndWindows1252) {
  ASSERT_TRUE(
      WriteProfileString(env_, "Gr\u00F6\u00DFe", "\u20AC", "\u00C4rger \u0100", "/cfg/a.ini"));
  EXPECT_EQ(env_.FileBytes("/cfg/a.ini"),
            "[Gr\xF6\xDF"
            "e]\r\n\x80=\xC4rger ?\r\n");
  EXPECT_EQ(Read("GR\u00D6\u00DFE", "\u20AC", ""), "\u00C4rger ?");
}

// Five refusals all return false: a read-only file, a missing folder, an empty path, a folder path
// and a locked file. None of them changes or creates a file.
TEST_F(ProfileService, RefusedWritesReportFailureAndChangeNothing) {
  env_.PutFile("/cfg/ro.ini", "[S]\r\nA=1\r\n", /*read_only=*/true);
  EXPECT_FALSE(WriteProfileString(env_, "S", "A", "2", "/cfg/ro.ini"));
  EXPECT_EQ(env_.FileBytes("/cfg/ro.ini"), "[S]\r\nA=1\r\n");
  EXPECT_FALSE(WriteProfileString(env_, "S", "A", "2", "/cfg/missing/a.ini"));
  EXPECT_FALSE(env_.FileBytes("/cfg/missing/a.ini"));
  EXPECT_FALSE(WriteProfileString(env_, "S", "A", "2", ""));
  EXPECT_FALSE(WriteProfileString(env_, "S", "A", "2", "/cfg"));
  env_.PutFile("/cfg/held.ini", "[S]\r\nA=1\r\n");
  env_.SetLocked("/cfg/held.ini", true);
  EXPECT_FALSE(WriteProfileString(env_, "S", "A", "2", "/cfg/held.ini"));
}

// The second write differs in the letter case of its path and names, yet it reaches the same file:
// only "/cfg/A.INI" exists, and header and key keep their first spelling while the value is
// replaced.
TEST_F(ProfileService, WriteCreatesFileAndNextReadSeesIt) {
  ASSERT_TRUE(WriteProfileString(env_, "Info", "S_Prog", "2.0.0 - Standalone", "/cfg/A.INI"));
  ASSERT_TRUE(WriteProfileString(env_, "info", "s_prog", "2.0.0 - Integrated", "/cfg/a.ini"));
  EXPECT_EQ(env_.FilePaths(), std::vector<std::string>{"/cfg/A.INI"});
  EXPECT_EQ(env_.FileBytes("/cfg/A.INI"), "[Info]\r\nS_Prog=2.0.0 - Integrated\r\n");
  EXPECT_EQ(Read("INFO", "S_PROG", ""), "2.0.0 - Integrated");
}

// " A = 1" already holds 1 once blanks are trimmed. The write still reports success, and the
// file's Stat matches the earlier one even though the clock moved an hour.
TEST_F(ProfileService, WritingTheValueAlreadyThereLeavesTheFileUntouched) {
  env_.PutFile("/cfg/a.ini", "[S]\r\n  A = 1\r\n");
  const auto before = env_.Stat("/cfg/a.ini");
  env_.AdvanceClock(std::chrono::hours(1));
  EXPECT_TRUE(WriteProfileString(env_, "S", "A", "1", "/cfg/a.ini"));
  EXPECT_EQ(env_.Stat("/cfg/a.ini"), before);
}

}  // namespace
}  // namespace platform
