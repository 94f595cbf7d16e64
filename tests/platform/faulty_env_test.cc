/*
 * Tests FaultyEnv, a wrapper over a MemoryEnv that injects failures. It can fail the n-th write
 * counted across every kind of write, refuse writes past a disk budget and refuse changes to
 * read-only paths matched without regard to letter case. The fixture builds the MemoryEnv with a
 * backslash separator and two files and hands it to the wrapper. Each test drives the wrapper,
 * then reads the bytes straight from the MemoryEnv to prove that a refused write left the file as
 * it was.
 */
#include "platform/faulty_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/memory_env.h"
#include "support/failure_matchers.h"

namespace {

using platform::Failure;
using platform::FaultyEnv;
using platform::MemoryEnv;
using platform::OpenMode;

std::span<const std::byte> Bytes(std::string_view text) {
  return std::as_bytes(std::span(text));
}

class FaultyEnvTest : public ::testing::Test {
 protected:
  // memory_ is declared before env_, so it is built first and can be handed to the wrapper.
  FaultyEnvTest() : memory_('\\'), env_(memory_) {
    memory_.PutFile("D:\\Plant\\Bin\\db.mdb", "0123456789");
    memory_.PutFile("D:\\Plant\\Bin\\a.ini", "[S]\r\n");
  }
  MemoryEnv memory_;
  FaultyEnv env_;
};

TEST_F(FaultyEnvTest, TheNthWriteFailsWhateverKindOfWriteItIs) {
  auto file = env_.OpenFile("D:\\Plant\\Bin\\db.mdb", OpenMode::kReadWrite);
  // Counting starts here: the replace is write 1 and the first file write is 2, and the third
  // fails once. The failed write still counts, so the final count is five: replace, write, failed
  // write, write and append.
  env_.FailWrite(3);
  env_.ReplaceWholeFile("D:\\Plant\\Bin\\a.ini", "one");  // 1
  file->Write(0, Bytes("AB"));                            // 2
  EXPECT_THAT([&] { file->Write(4, Bytes("XY")); }, testsupport::ThrowsFailure(57));
  EXPECT_EQ(memory_.FileBytes("D:\\Plant\\Bin\\db.mdb"),
            "AB23456789");      // failed write changed nothing
  file->Write(4, Bytes("XY"));  // the fault hits once
  // Spelled in other letter case, yet it appends to the file stored as a.ini.
  env_.AppendToFile("D:\\plant\\bin\\A.INI", "+");
  EXPECT_EQ(memory_.FileBytes("D:\\Plant\\Bin\\db.mdb"), "AB23XY6789");
  EXPECT_EQ(memory_.FileBytes("D:\\Plant\\Bin\\a.ini"), "one+");
  EXPECT_EQ(env_.WriteCount(), 5);
}

TEST_F(FaultyEnvTest, FailingCopyAndAppendLeaveFilesAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(FaultyEnv&)> write;
  } cases[] = {
      {"copy",
       [](FaultyEnv& env) {
         env.CopyFileReplacing("D:\\Plant\\Bin\\db.mdb", "D:\\Plant\\Bin\\a.ini");
       }},
      {"append", [](FaultyEnv& env) { env.AppendToFile("D:\\Plant\\Bin\\a.ini", "more"); }},
      {"replace", [](FaultyEnv& env) { env.ReplaceWholeFile("D:\\Plant\\Bin\\a.ini", "new"); }},
  };
  for (const auto& c : cases) {
    // Re-armed each round because the fault hits only once. The number given here is the one the
    // thrown failure carries, in place of the one the first test checks.
    env_.FailWrite(1, platform::err::kPermissionDenied);
    EXPECT_THAT([&] { c.write(env_); }, testsupport::ThrowsFailure(70)) << c.what;
    EXPECT_EQ(memory_.FileBytes("D:\\Plant\\Bin\\a.ini"), "[S]\r\n") << c.what;
  }
}

TEST_F(FaultyEnvTest, AFullDiskRefusesWritesPastTheBudget) {
  // The budget counts only bytes written after it is set. 6 + 5 = 11 is refused whole, 6 + 4 = 10
  // fills it, and then even one byte to a new file is refused.
  env_.LimitDiskTo(10);
  env_.AppendToFile("D:\\Plant\\Bin\\log.txt", "123456");
  EXPECT_THAT([&] { env_.AppendToFile("D:\\Plant\\Bin\\log.txt", "78901"); },
              testsupport::ThrowsFailure(61));
  env_.AppendToFile("D:\\Plant\\Bin\\log.txt", "7890");
  EXPECT_THAT([&] { env_.CreateFile("D:\\Plant\\Bin\\x.mdb")->Write(0, Bytes("x")); },
              testsupport::ThrowsFailure(61));
  EXPECT_EQ(memory_.FileBytes("D:\\Plant\\Bin\\log.txt"), "1234567890");
}

TEST_F(FaultyEnvTest, ReadOnlyPathsRefuseEveryChangeButAllowReading) {
  env_.MakeReadOnly("D:\\Plant\\Bin\\db.mdb");
  // The read-only mark follows case-insensitive resolution, so this other spelling must hit every
  // refusal.
  const std::string other_case = "D:\\PLANT\\bin\\DB.MDB";
  EXPECT_THAT([&] { env_.ReplaceWholeFile(other_case, "x"); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.AppendToFile(other_case, "x"); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.OpenFile(other_case, OpenMode::kReadWrite); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.CreateFile(other_case); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.RemoveFile(other_case); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env_.CopyFileReplacing("D:\\Plant\\Bin\\a.ini", other_case); },
              testsupport::ThrowsFailure(70));
  // SetFileTimes reports the refusal by returning false instead of throwing.
  EXPECT_FALSE(env_.SetFileTimes(other_case, {}));
  EXPECT_EQ(env_.ReadWholeFile(other_case), "0123456789");
  EXPECT_EQ(env_.OpenFile(other_case, OpenMode::kRead)->Size(), 10u);
  // Only the marked path is protected; other files stay writable.
  env_.ReplaceWholeFile("D:\\Plant\\Bin\\a.ini", "still writable");
}

}  // namespace
