// The in-memory Env that the other layers' tests run against: it must behave
// like the real ones where those tests depend on it.

#include "platform/memory_env.h"
#include "support/failure_matchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {
namespace {

// ResolvePath maps each existing component to its stored spelling and keeps the letters asked for
// components that are not there, as New.LOG and Other show. A trailing separator is dropped.
// Resolving creates nothing, so the Other folder it named still does not exist.
TEST(MemoryEnvPaths, ResolveWithoutRegardToCaseAndKeepNewLetters) {
  MemoryEnv env('\\');
  env.PutFile("D:\\Plant\\Bin\\Program.ini", "x");
  struct Row {
    const char* asked;
    const char* resolved;
  } rows[] = {
      {"D:\\Plant\\Bin\\Program.ini", "D:\\Plant\\Bin\\Program.ini"},
      {"D:\\PLANT\\bin\\program.INI", "D:\\Plant\\Bin\\Program.ini"},
      {"D:\\plant\\BIN\\New.LOG", "D:\\Plant\\Bin\\New.LOG"},
      {"D:\\plant\\Other\\x.ini", "D:\\Plant\\Other\\x.ini"},
      {"D:\\Plant\\Bin\\", "D:\\Plant\\Bin"},
  };
  for (const Row& row : rows) EXPECT_EQ(env.ResolvePath(row.asked), row.resolved) << row.asked;
  EXPECT_EQ(env.ReadWholeFile("d:\\plant\\bin\\PROGRAM.ini"), "x");
  EXPECT_TRUE(env.FolderExists("D:\\PLANT"));
  EXPECT_FALSE(env.FolderExists("D:\\Plant\\Other"));
}

// The folder is matched without regard to case or a trailing separator. The result holds the bare
// names of files directly inside, dot-named ones included. Neither the subfolder nor its file is
// listed. Order is not fixed, hence the sort.
TEST(MemoryEnvPaths, ListsTheFilesOfAFolder) {
  MemoryEnv env('\\');
  env.PutFile("D:\\Unit\\316_Orlix.mdb", "x");
  env.PutFile("D:\\Unit\\.316_Orlix.mdb.tmp-1", "x");
  env.PutFile("D:\\Unit\\Sub\\deeper.mdb", "x");
  std::vector<std::string> names = env.ListFiles("d:\\UNIT\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".316_Orlix.mdb.tmp-1", "316_Orlix.mdb"}));
  EXPECT_THAT([&] { env.ListFiles("D:\\Missing"); }, testsupport::ThrowsFailure(76));
}

// With both spellings stored, an exact match is taken before any case-insensitive one.
TEST(MemoryEnvPaths, ExactMatchWinsOverCaseInsensitiveOne) {
  MemoryEnv env;
  env.PutFile("/p/a.ini", "lower");
  env.PutFile("/p/A.ini", "upper");
  EXPECT_EQ(env.ReadWholeFile("/p/A.ini"), "upper");
  EXPECT_EQ(env.ReadWholeFile("/p/a.ini"), "lower");
}

class MemoryEnvFiles : public ::testing::Test {
 protected:
  void SetUp() override { env_.AddFolder("/data"); }

  MemoryEnv env_;
};

// Each kind of refusal carries its own number: a read-only file, a missing folder, a folder used
// as a file and a missing file. Copying a read-only file onto itself is refused as a write to it,
// and the file keeps its bytes throughout.
TEST_F(MemoryEnvFiles, RefusedWritesCarryTheFileErrorNumbers) {
  env_.PutFile("/data/ro.mdb", "old", /*read_only=*/true);
  EXPECT_THAT([&] { env_.ReplaceWholeFile("/data/ro.mdb", "new"); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.AppendToFile("/data/ro.mdb", "new"); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.OpenFile("/data/ro.mdb", OpenMode::kReadWrite); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.RemoveFile("/data/ro.mdb"); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.ReplaceWholeFile("/nowhere/x.ini", "new"); },
              testsupport::ThrowsFailure(76));
  EXPECT_THAT([&] { env_.ReplaceWholeFile("/data", "new"); }, testsupport::ThrowsFailure(75));
  EXPECT_THAT([&] { env_.OpenFile("/data/missing.mdb", OpenMode::kRead); },
              testsupport::ThrowsFailure(53));
  EXPECT_THAT([&] { env_.CopyFileReplacing("/data/missing.mdb", "/data/b.mdb"); },
              testsupport::ThrowsFailure(53));
  EXPECT_THAT([&] { env_.CopyFileReplacing("/data/ro.mdb", "/data/ro.mdb"); },
              testsupport::ThrowsFailure(70));
  EXPECT_EQ(env_.FileBytes("/data/ro.mdb"), "old");
}

// Writing 3 bytes at offset 4 of an empty file fills the gap, so the size is 4 + 3 = 7. Reading 3
// bytes from 5 would need byte 7, so it fails instead of returning a short read. Truncating to 2
// leaves two of the zero gap bytes.
TEST_F(MemoryEnvFiles, RandomAccessFileReadsWritesAndGrows) {
  auto file = env_.CreateFile("/data/db.mdb");
  const std::array<std::byte, 3> data = {std::byte{1}, std::byte{2}, std::byte{3}};
  file->Write(4, data);
  EXPECT_EQ(file->Size(), 7u);
  std::array<std::byte, 3> back{};
  file->Read(4, back);
  EXPECT_EQ(back, data);
  EXPECT_THAT([&] { file->Read(5, back); }, testsupport::ThrowsFailure(62));
  file->Truncate(2);
  EXPECT_EQ(env_.FileBytes("/data/db.mdb"), std::string(2, '\0'));
  auto reader = env_.OpenFile("/data/db.mdb", OpenMode::kRead);
  EXPECT_FALSE(reader->Writable());
  EXPECT_THAT([&] { reader->Write(0, data); }, testsupport::ThrowsFailure(54));
}

// Identity tells writes in place from replacement. An open handle keeps reporting the identity of
// the file it holds after the path is replaced.
TEST_F(MemoryEnvFiles, InPlaceWritesKeepIdentityReplacementsDoNot) {
  env_.PutFile("/data/src.mdb", "abc");
  const FileStamp first = *env_.Stat("/data/src.mdb");
  auto file = env_.OpenFile("/data/src.mdb", OpenMode::kReadWrite);
  file->Write(0, std::as_bytes(std::span("x", 1)));
  EXPECT_EQ(env_.Stat("/data/src.mdb")->identity, first.identity);
  EXPECT_EQ(file->Stamp(), env_.Stat("/data/src.mdb"));  // the handle tells the same stamp
  env_.ReplaceWholeFile("/data/src.mdb", "new");
  EXPECT_NE(env_.Stat("/data/src.mdb")->identity, first.identity);
  EXPECT_EQ(file->Stamp()->identity, first.identity);
}

// Only the first and last values of FileTimes are checked, as creation and last_write. The copy
// keeps the source's last-write time although the clock has moved two hours. The copy's target is
// then read through other letter case, and setting times on a missing file returns false.
TEST_F(MemoryEnvFiles, CopyKeepsSourceLastWriteAndTimesRoundTrip) {
  env_.PutFile("/data/src.mdb", "abc");
  const FileTimes saved{111, 222, 333};
  ASSERT_TRUE(env_.SetFileTimes("/data/src.mdb", saved));
  const auto times = env_.GetFileTimes("/data/src.mdb");
  EXPECT_EQ(times->creation, 111);
  EXPECT_EQ(times->last_write, 333);
  env_.AdvanceClock(std::chrono::hours(2));
  env_.CopyFileReplacing("/data/src.mdb", "/data/OCX.mdb");
  EXPECT_EQ(env_.FileBytes("/data/ocx.mdb"), "abc");
  EXPECT_EQ(env_.GetFileTimes("/data/ocx.mdb")->last_write, 333);
  EXPECT_FALSE(env_.SetFileTimes("/data/none.mdb", saved));
}

// A hidden flag, a folder or a missing path each make IsOrdinaryFile false, while the lookup
// ignores letter case.
TEST_F(MemoryEnvFiles, HiddenFilesAreNoOrdinaryFiles) {
  env_.PutFile("/data/a.cfg", "");
  env_.PutFile("/data/h.cfg", "");
  env_.SetHidden("/data/h.cfg", true);
  EXPECT_TRUE(env_.IsOrdinaryFile("/data/A.CFG"));
  EXPECT_FALSE(env_.IsOrdinaryFile("/data/h.cfg"));
  EXPECT_FALSE(env_.IsOrdinaryFile("/data"));
  EXPECT_FALSE(env_.IsOrdinaryFile("/data/none.cfg"));
}

// The second append, through other letter case, lands in the file the first one created.
TEST_F(MemoryEnvFiles, AppendCreatesThenAppends) {
  env_.AppendToFile("/data/err.log", "one\r\n");
  env_.AppendToFile("/data/ERR.log", "two\r\n");
  EXPECT_EQ(env_.FileBytes("/data/err.log"), "one\r\ntwo\r\n");
}

// Queued answers are used first. Once they run out, each box gets its default button: Yes for a
// Yes/No box unless kDefButton2 picks No, and OK for an OK box. Every box is recorded with its
// text, title, flags and answer, queued or not.
TEST(MemoryEnvDialogs, ScriptedAnswersThenDefaultButtonsAllRecorded) {
  MemoryEnv env;
  env.QueueAnswer(mb::kIdNo);
  EXPECT_EQ(env.MessageBox("Cancel?", "Title", mb::kYesNo | mb::kIconQuestion), mb::kIdNo);
  EXPECT_EQ(env.MessageBox("Again?", "Title", mb::kYesNo), mb::kIdYes);
  EXPECT_EQ(env.MessageBox("Sure?", "Title", mb::kYesNo | mb::kDefButton2), mb::kIdNo);
  EXPECT_EQ(env.MessageBox("Done", "Info", mb::kOk | mb::kIconInformation), mb::kIdOk);
  ASSERT_EQ(env.MessageBoxes().size(), 4u);
  EXPECT_EQ(env.MessageBoxes()[0].text, "Cancel?");
  EXPECT_EQ(env.MessageBoxes()[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(env.MessageBoxes()[0].answer, mb::kIdNo);
  EXPECT_EQ(env.MessageBoxes()[3].title, "Info");
}

// Set for the third poll, only the third poll is true. Each request is consumed by a single poll,
// and RaiseCloseRequest shows at the next poll only.
TEST(MemoryEnvProcess, CloseRequestAtChosenPollAndExitIsVisible) {
  MemoryEnv env;
  env.RaiseCloseRequestAtPoll(3);
  EXPECT_FALSE(env.PollCloseRequest());
  EXPECT_FALSE(env.PollCloseRequest());
  EXPECT_TRUE(env.PollCloseRequest());
  EXPECT_FALSE(env.PollCloseRequest());
  env.RaiseCloseRequest();
  EXPECT_TRUE(env.PollCloseRequest());
  EXPECT_FALSE(env.PollCloseRequest());
  EXPECT_THAT([&] { env.ExitProcess(2); }, testsupport::ExitsWith(2));
}

// FirstEnvironmentEntry is the first entry as set. GetVariable needs the whole name, so PAT does
// not match PATH. Now moves by exactly the amount given to AdvanceClock.
TEST(MemoryEnvProcess, FactsAsSet) {
  MemoryEnv env('\\');
  EXPECT_EQ(env.ExecutableFileName(), "316_Orlix_Config.exe");
  EXPECT_EQ(env.ServicePackLogPath(), "C:\\VelmorServicePack.log");
  env.SetEnvironment({"USERNAME=mk", "PATH=C:\\x"});
  EXPECT_EQ(env.FirstEnvironmentEntry(), "USERNAME=mk");
  EXPECT_EQ(env.GetVariable("PATH"), "C:\\x");
  EXPECT_EQ(env.GetVariable("PAT"), std::nullopt);
  const auto start = env.Now();
  env.AdvanceClock(std::chrono::seconds(5));
  EXPECT_EQ(env.Now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace platform
