// The Windows Env against the real system (run under Wine in CI): paths
// beyond ASCII, last-write times to 100 ns, share modes that let a second
// reader and the time restore in while a database file is open, the copy
// once it is closed, and the refusals. (Wine keeps no creation time of its
// own, so none is checked here.)

#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/utf8_path.h"
#include "support/failure_matchers.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class WindowsEnvTest : public ::testing::Test {
 protected:
  // A path in the test's folder, as a UTF-8 text.
  std::string P(const std::string& relative) const {
    return platform::Utf8Of(root_ / platform::PathFromUtf8(relative));
  }
  void Spit(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / platform::PathFromUtf8(relative), std::ios::binary) << bytes;
  }
  std::string Slurp(const std::string& relative) {
    std::ifstream in(root_ / platform::PathFromUtf8(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempFolder folder_{"orlix-windows-env"};
  const fs::path root_ = folder_.path();
  std::unique_ptr<platform::Env> env_ = platform::MakeSystemEnv(0, nullptr);
};

TEST_F(WindowsEnvTest, PathsBeyondAsciiRoundTrip) {
  const std::string name = "Anlage S\u00FCd \u03A9.ini";
  env_->ReplaceWholeFile(P(name), "[S]\r\n");
  env_->AppendToFile(P(name), "A=1\r\n");
  EXPECT_EQ(env_->ReadWholeFile(P(name)), "[S]\r\nA=1\r\n");
  EXPECT_TRUE(env_->IsOrdinaryFile(P(name)));
  EXPECT_EQ(Slurp(name), "[S]\r\nA=1\r\n");
}

TEST_F(WindowsEnvTest, FileTimesRoundTripTo100Nanoseconds) {
  Spit("source.mdb", "x");
  const auto before = env_->GetFileTimes(P("source.mdb"));
  ASSERT_TRUE(before);
  platform::FileTimes wanted = *before;
  wanted.last_write = 131000000001234567;
  ASSERT_TRUE(env_->SetFileTimes(P("source.mdb"), wanted));
  const auto after = env_->GetFileTimes(P("source.mdb"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->last_write, wanted.last_write);
  EXPECT_EQ(env_->Stat(P("source.mdb"))->last_write, wanted.last_write);
  EXPECT_FALSE(env_->SetFileTimes(P("missing.mdb"), wanted));
}

TEST_F(WindowsEnvTest, AnOpenDatabaseFileLetsReadersAndTimesIn) {
  Spit("source.mdb", "new content");
  Spit("ocx.mdb", "old content");
  auto held = env_->OpenFile(P("ocx.mdb"), platform::OpenMode::kReadWrite);
  auto reader = env_->OpenFile(P("ocx.mdb"), platform::OpenMode::kRead);
  std::vector<std::byte> bytes(3);
  reader->Read(0, bytes);
  EXPECT_EQ(bytes[0], std::byte{'o'});
  platform::FileTimes times = *env_->GetFileTimes(P("ocx.mdb"));
  times.last_write = 131000000001234567;
  EXPECT_TRUE(env_->SetFileTimes(P("ocx.mdb"), times)) << "refused while open";
  held.reset();
  reader.reset();
  env_->CopyFileReplacing(P("source.mdb"), P("ocx.mdb"));
  EXPECT_EQ(Slurp("ocx.mdb"), "new content");
}

TEST_F(WindowsEnvTest, RefusalsCarryTheirNumbers) {
  Spit("readonly.mdb", "r");
  fs::permissions(root_ / "readonly.mdb", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_THAT([&] { env_->OpenFile(P("missing.mdb"), platform::OpenMode::kRead); },
              testsupport::ThrowsFailure(53));
  EXPECT_THAT([&] { env_->ReplaceWholeFile(P("none\\a.ini"), "x"); },
              testsupport::ThrowsFailure(76));
  EXPECT_THAT([&] { env_->ReplaceWholeFile(P("readonly.mdb"), "x"); },
              testsupport::ThrowsFailure(70));
  EXPECT_EQ(env_->ReadWholeFile(P("missing.ini")), std::nullopt);
}

TEST_F(WindowsEnvTest, ProcessFacts) {
  EXPECT_EQ(env_->PathSeparator(), '\\');
  EXPECT_EQ(env_->ExecutableFileName(), "platform_tests.exe");
  EXPECT_EQ(env_->ExecutableName(), "platform_tests");
  EXPECT_EQ(env_->ServicePackLogPath(), "C:\\VelmorServicePack.log");
}

}  // namespace

#endif  // _WIN32
