// Captions and tool tips from the language INI, and its completion.

#include "texts/language_texts.h"

#include <gtest/gtest.h>

#include "shell/main_window_design.h"
#include "shell/run_fixture.h"

namespace {

// The file a first run in language 1031 writes: a key for each caption, tool tip and Help entry of
// the main window. Tool tips and Help entries are written as 0 and captions empty, except the
// header's, which takes its design caption byte for byte.
constexpr char kFirstRun[] =
    "[Language]\r\nLanguage=1031\r\n[1031]\r\nTTT_MainFrame_=0\r\nCaption_CommandOK_=\r\n"
    "Help1=0\r\nTTT_CommandOK_=0\r\nCaption_CommandCancel_=\r\nHelp2=0\r\n"
    "TTT_CommandCancel_=0\r\nCaption_CommandQuest_=\r\nTTT_CommandQuest_=0\r\n"
    "Caption_Header_=316_Orlix - Konfiguration D\xFCsenbeleimung 316\r\nTTT_Header_=0\r\n";

class LanguageTest : public testrun::RunFixture {
 protected:
  // A freshly made window is untouched by the run, so its caption is the design text to compare
  // with.
  std::string Design(const char* control) { return shell::MakeMainWindow().Find(control).caption; }
};

TEST_F(LanguageTest, FirstRunWritesEveryKeyAndKeepsTheDesignTexts) {
  texts::LoadToolTipTexts(state);
  EXPECT_EQ(Bytes(testrun::kLanguageIni), kFirstRun);
  EXPECT_EQ(window.Find("Header").caption, Design("Header"));
  EXPECT_EQ(window.Find("Header").tool_tip, "");
  EXPECT_TRUE(env.MessageBoxes().empty());
}

// The second load uses a new window and state and reads the first run's file, and the file must
// come out byte for byte the same.
TEST_F(LanguageTest, SecondRunLeavesTheFileAsItWas) {
  texts::LoadToolTipTexts(state);
  run::Window again = shell::MakeMainWindow();
  run::RunState second(env, again, run::ReportStepFailure);
  texts::LoadToolTipTexts(second);
  EXPECT_EQ(Bytes(testrun::kLanguageIni), kFirstRun);
}

// Under a language other than 1031 missing captions are written as 0 as well, yet the window keeps
// its design header caption.
TEST_F(LanguageTest, OtherLanguageWritesZeroForEveryMissingText) {
  env.PutFile(testrun::kLanguageIni, "[Language]\r\nLanguage=1033\r\n");
  texts::LoadToolTipTexts(state);
  EXPECT_EQ(Bytes(testrun::kLanguageIni),
            "[Language]\r\nLanguage=1033\r\n[1033]\r\nTTT_MainFrame_=0\r\nCaption_CommandOK_=0\r\n"
            "Help1=0\r\nTTT_CommandOK_=0\r\nCaption_CommandCancel_=0\r\nHelp2=0\r\n"
            "TTT_CommandCancel_=0\r\nCaption_CommandQuest_=0\r\nTTT_CommandQuest_=0\r\n"
            "Caption_Header_=0\r\nTTT_Header_=0\r\n");
  EXPECT_EQ(window.Find("Header").caption, Design("Header"));
}

// Texts present in the file are applied to the window, and a Help entry the file already holds is
// kept as written.
TEST_F(LanguageTest, TextsOfTheLanguageAreApplied) {
  env.PutFile(testrun::kLanguageIni,
              "[Language]\r\nLanguage=1033\r\n[1033]\r\nCaption_Header_=Glue unit\r\n"
              "TTT_CommandOK_=Start\r\nCaption_CommandOK_=OK\r\nHelp1=Runs the job\r\n");
  texts::LoadToolTipTexts(state);
  EXPECT_EQ(window.Find("Header").caption, "Glue unit");
  EXPECT_EQ(window.Find("CommandOK").caption, "OK");
  EXPECT_EQ(window.Find("CommandOK").tool_tip, "Start");
  EXPECT_NE(Bytes(testrun::kLanguageIni).find("Help1=Runs the job\r\n"), std::string::npos);
}

// Under 1031 a caption of 0 is rewritten with the design caption; under language 2 it stays 0. A
// second window and state give that run a fresh start.
TEST_F(LanguageTest, ZeroCaptionIsReplacedByTheDesignCaptionOnlyIn1031) {
  env.PutFile(testrun::kLanguageIni,
              "[Language]\r\nLanguage=1031\r\n[1031]\r\nCaption_Header_=0\r\n");
  texts::LoadToolTipTexts(state);
  EXPECT_NE(Bytes(testrun::kLanguageIni)
                .find("Caption_Header_=316_Orlix - Konfiguration D\xFCsenbeleimung 316\r\n"),
            std::string::npos);

  env.PutFile(testrun::kLanguageIni, "[Language]\r\nLanguage=2\r\n[2]\r\nCaption_Header_=0\r\n");
  run::Window w2 = shell::MakeMainWindow();
  run::RunState s2(env, w2, run::ReportStepFailure);
  texts::LoadToolTipTexts(s2);
  EXPECT_TRUE(Bytes(testrun::kLanguageIni)
                  .starts_with("[Language]\r\nLanguage=2\r\n[2]\r\nCaption_Header_=0\r\n"));
}

// A tag containing "nottt" drops the TTT key, while the caption key still gets the tag text inside
// its name.
TEST_F(LanguageTest, NotttTagSuppressesTheToolTipKeyOnly) {
  window.Find("Header").tag = "big nottt label";
  texts::LoadToolTipTexts(state);
  const std::string file = Bytes(testrun::kLanguageIni);
  EXPECT_NE(file.find("Caption_Header_big nottt label="), std::string::npos);
  EXPECT_EQ(file.find("TTT_Header_"), std::string::npos);
}

TEST_F(LanguageTest, ArrayMembersCarryTheirIndex) {
  // The copy is made before the index is set, and then becomes member 1 of a two-member array.
  run::Control second = window.Find("CommandQuest");
  window.Find("CommandQuest").index = 0;
  second.index = 1;
  window.controls.push_back(second);
  texts::LoadToolTipTexts(state);
  const std::string file = Bytes(testrun::kLanguageIni);
  EXPECT_NE(file.find("Caption_CommandQuest0_="), std::string::npos);
  // Each key carries its member's index before the trailing underscore, and the key without an
  // index is not written.
  EXPECT_NE(file.find("TTT_CommandQuest1_=0"), std::string::npos);
  EXPECT_EQ(file.find("Caption_CommandQuest_="), std::string::npos);
}

// GetLanguage turns an empty entry into 1031 and writes that back into the file.
TEST_F(LanguageTest, EmptyLanguageEntryBecomes1031) {
  env.PutFile(testrun::kLanguageIni, "[Language]\r\nLanguage=\r\n");
  EXPECT_EQ(texts::GetLanguage(state), "1031");
  EXPECT_TRUE(Bytes(testrun::kLanguageIni).starts_with("[Language]\r\nLanguage=1031\r\n"));
}

}  // namespace
