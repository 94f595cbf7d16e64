// The system Env on a real (temporary) folder. POSIX only: the Windows Env
// resolves letter case through the file system itself.
#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/posix_dialog.h"
#include "platform/temporary_name.h"
#include "support/failure_matchers.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Env;
using platform::Failure;

// Reads a file's bytes from disk without the Env and without newline translation; a file that
// cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Writes bytes straight to disk, replacing any earlier content, without going through the Env.
void Spit(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder per test, and an Env made with the given environment
// variables set for its construction (and for the test's duration).
class PosixEnvTest : public ::testing::Test {
 protected:
  // The scripting variables are cleared before and after each test, so a value set by one test, or
  // by the shell running the suite, cannot reach another test's Env.
  void SetUp() override {
    for (const char* name : kVariables) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
  }

  // argv points into the strings' buffers. Moving the vector into args_ keeps those buffers in
  // place, since moving a std::vector does not move its elements. The pointers stay valid only
  // until the next call reassigns args_.
  std::unique_ptr<Env> MakeEnv(std::vector<std::string> args = {"316_Orlix_Config"}) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    args_ = std::move(args);
    return platform::MakeSystemEnv(static_cast<int>(argv.size()), argv.data());
  }

  // Makes an absolute path under the temporary folder with the letters as asked, leaving case
  // resolution to the Env.
  std::string P(const std::string& relative) const { return (root_ / relative).string(); }

  // Sorted names of every entry in a folder, read from disk, used to prove that no temporary or
  // stray file was left behind.
  std::vector<std::string> NamesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The scripting variables these tests set, listed once so that setup and teardown clear the same
  // set.
  static constexpr const char* kVariables[] = {"ORLIXCFG_ANSWERS", "ORLIXCFG_TRANSCRIPT",
                                               "ORLIXCFG_CLOSE_AT", "ORLIXCFG_SERVICEPACK_LOG"};
  // folder_ is declared before root_, so the folder exists when root_ copies its path.
  testsupport::TempFolder folder_{"orlix-posix-env"};
  const fs::path root_ = folder_.path();
  std::vector<std::string> args_;
};

// A path that exists as spelled comes back untouched, dots and trailing separator included.
// Otherwise each component is matched without regard to case and empty components are dropped.
// Components that are not found keep the letters asked, as Missing/Sub shows.
TEST_F(PosixEnvTest, ResolvesEachComponentWithoutRegardToCase) {
  fs::create_directories(root_ / "Plant" / "Bin");
  Spit(root_ / "Plant" / "Bin" / "Program.ini", "x");
  auto env = MakeEnv();
  struct Case {
    std::string asked, expected;
  } cases[] = {
      {"Plant/Bin/Program.ini", "Plant/Bin/Program.ini"},
      {"PLANT/bin/program.INI", "Plant/Bin/Program.ini"},
      {"plant/BIN/NEW.LOG", "Plant/Bin/NEW.LOG"},  // missing last component keeps its letters
      {"plant/Missing/Sub/a.ini", "Plant/Missing/Sub/a.ini"},
      // A path that is there as spelled comes back as given; one that is
      // not is walked, which drops empty components.
      {"Plant/./Bin/../Bin/Program.ini", "Plant/./Bin/../Bin/Program.ini"},
      {"Plant/Bin/", "Plant/Bin/"},
      {"Plant//Bin/Program.ini", "Plant/Bin/Program.ini"},
      {"PLANT//bin/program.ini", "Plant/Bin/Program.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(env->ResolvePath(P(c.asked)), P(c.expected)) << c.asked;
}

// Writes through another spelling reuse the existing file and folder instead of creating a second
// one, while a new file keeps the letters it was asked with.
TEST_F(PosixEnvTest, WritesThroughOtherLetterCaseLandInTheExistingFileAndFolder) {
  fs::create_directories(root_ / "Log");
  Spit(root_ / "Log" / "Program.ini", "old");
  auto env = MakeEnv();
  env->ReplaceWholeFile(P("LOG/PROGRAM.INI"), "new");
  env->AppendToFile(P("LOG/ERRORS.LOG"), "line\r\n");
  EXPECT_EQ(NamesIn(root_ / "Log"), (std::vector<std::string>{"ERRORS.LOG", "Program.ini"}));
  EXPECT_EQ(Slurp(root_ / "Log" / "Program.ini"), "new");
  EXPECT_EQ(env->ReadWholeFile(P("log/program.ini")), "new");
}

// The listing includes dot-named files but leaves out the subfolder and the symbolic link, even
// though the link points at a regular file. Order is not fixed, hence the sort. A missing folder
// fails with a message that names it.
TEST_F(PosixEnvTest, ListsTheFilesOfAFolderHiddenOnesIncluded) {
  fs::create_directories(root_ / "Unit" / "sub");
  Spit(root_ / "Unit" / "316_Orlix.mdb", "x");
  Spit(root_ / "Unit" / ".316_Orlix.mdb.tmp-1-2-0", "x");
  fs::create_symlink(root_ / "Unit" / "316_Orlix.mdb", root_ / "Unit" / "link.mdb");
  auto env = MakeEnv();
  std::vector<std::string> names = env->ListFiles(P("unit/"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".316_Orlix.mdb.tmp-1-2-0", "316_Orlix.mdb"}));
  EXPECT_THAT([&] { env->ListFiles(P("missing")); },
              testsupport::ThrowsFailure(53, ::testing::HasSubstr("missing")));
}

// Ordinary means a regular file, reached through symbolic links, whose name has no leading dot.
// Lookups go through case resolution, so PLAIN.CFG and FOLDER/../plain.cfg count. A path below a
// file does not count, and a dot-named file stays hidden even when reached through an empty
// component.
TEST_F(PosixEnvTest, OrdinaryFilesAreRegularFilesWithoutLeadingDot) {
  fs::create_directories(root_ / "folder");
  Spit(root_ / "plain.cfg", "x");
  Spit(root_ / ".hidden.cfg", "x");
  fs::create_symlink(root_ / "plain.cfg", root_ / "link.cfg");
  auto env = MakeEnv();
  struct Case {
    std::string path;
    bool ordinary;
  } cases[] = {{"plain.cfg", true},
               {"PLAIN.CFG", true},
               {"link.cfg", true},
               {".hidden.cfg", false},
               {"folder", false},
               {"missing.cfg", false},
               {"plain.cfg/below", false},
               {"folder/../plain.cfg", true},
               {"FOLDER/../plain.cfg", true},
               {"folder//.hidden.cfg", false}};
  for (const auto& c : cases) EXPECT_EQ(env->IsOrdinaryFile(P(c.path)), c.ordinary) << c.path;
}

// Absence comes back as nullopt, not as a failure, for a missing path, a folder and an empty path
// alike. A present file comes back byte for byte, zero bytes and CR LF included.
TEST_F(PosixEnvTest, ReadWholeFileTellsMissingFilesAndFolders) {
  fs::create_directories(root_ / "folder");
  Spit(root_ / "data.bin", std::string("a\0b\r\n", 5));
  auto env = MakeEnv();
  EXPECT_EQ(env->ReadWholeFile(P("data.bin")), std::string("a\0b\r\n", 5));
  EXPECT_EQ(env->ReadWholeFile(P("missing")), std::nullopt);
  EXPECT_EQ(env->ReadWholeFile(P("folder")), std::nullopt);
  EXPECT_EQ(env->ReadWholeFile(""), std::nullopt);
}

// Each refusal has its own number: a read-only target, a missing folder, and a folder or empty
// path as target. The locked file keeps its bytes and the root holds nothing new, so no temporary
// file is left behind.
TEST_F(PosixEnvTest, ReplaceWholeFileRefusesAndLeavesNothingBehind) {
  Spit(root_ / "locked.ini", "keep");
  fs::permissions(root_ / "locked.ini", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(root_ / "folder");
  auto env = MakeEnv();
  EXPECT_THAT([&] { env->ReplaceWholeFile(P("locked.ini"), "new"); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env->ReplaceWholeFile(P("nofolder/a.ini"), "new"); },
              testsupport::ThrowsFailure(76));
  EXPECT_THAT([&] { env->ReplaceWholeFile(P("folder"), "new"); }, testsupport::ThrowsFailure(75));
  EXPECT_THAT([&] { env->ReplaceWholeFile("", "new"); }, testsupport::ThrowsFailure(75));
  EXPECT_EQ(Slurp(root_ / "locked.ini"), "keep");
  EXPECT_EQ(NamesIn(root_), (std::vector<std::string>{"folder", "locked.ini"}));
}

// The new identity shows the content was renamed over the old file rather than written into it.
// The old permission bits carry over to the new file.
TEST_F(PosixEnvTest, ReplaceWholeFileKeepsPermissionsAndGivesANewIdentity) {
  Spit(root_ / "a.ini", "old");
  fs::permissions(root_ / "a.ini", fs::perms::owner_read | fs::perms::owner_write);
  auto env = MakeEnv();
  const auto before = env->Stat(P("a.ini"));
  env->ReplaceWholeFile(P("a.ini"), "newer");
  const auto after = env->Stat(P("a.ini"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->size, 5u);
  EXPECT_NE(after->identity, before->identity);  // renamed over, not rewritten
  EXPECT_EQ(fs::status(root_ / "a.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// Both names are given in other letter case. The content lands in the existing Target.mdb under
// its stored spelling, and no second file or temporary remains.
TEST_F(PosixEnvTest, CopyReplacesTheTargetInOneStep) {
  Spit(root_ / "source.mdb", std::string(200000, 'S'));
  Spit(root_ / "Target.mdb", "old target");
  auto env = MakeEnv();
  env->CopyFileReplacing(P("SOURCE.MDB"), P("target.MDB"));
  EXPECT_EQ(Slurp(root_ / "Target.mdb"), std::string(200000, 'S'));
  EXPECT_EQ(NamesIn(root_), (std::vector<std::string>{"Target.mdb", "source.mdb"}));
}

// Each failing copy carries its own number: a read that fails, a missing source, a read-only
// target and a missing target folder.
TEST_F(PosixEnvTest, FailedCopyLeavesTargetIntactAndNoTemporaryFile) {
  Spit(root_ / "target.mdb", "old target");
  Spit(root_ / "readonly.mdb", "read-only target");
  fs::permissions(root_ / "readonly.mdb", fs::perms::owner_read);
  Spit(root_ / "source.mdb", "source");
  auto env = MakeEnv();
  // A regular file whose reading fails after the temporary file exists.
  EXPECT_THAT([&] { env->CopyFileReplacing("/proc/self/mem", P("target.mdb")); },
              testsupport::ThrowsFailure(57));
  EXPECT_THAT([&] { env->CopyFileReplacing(P("missing.mdb"), P("target.mdb")); },
              testsupport::ThrowsFailure(53));
  EXPECT_THAT([&] { env->CopyFileReplacing(P("source.mdb"), P("readonly.mdb")); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env->CopyFileReplacing(P("source.mdb"), P("none/t.mdb")); },
              testsupport::ThrowsFailure(76));
  // Neither target changed and the root lists only the three original files, so every failed copy
  // took its temporary file away.
  EXPECT_EQ(Slurp(root_ / "target.mdb"), "old target");
  EXPECT_EQ(Slurp(root_ / "readonly.mdb"), "read-only target");
  EXPECT_EQ(NamesIn(root_), (std::vector<std::string>{"readonly.mdb", "source.mdb", "target.mdb"}));
}

// A copy killed before its rename leaves its temporary file beside the
// target under a name that RemoveLeftoverTemporaries knows as ours.
TEST_F(PosixEnvTest, TemporaryFileOfAKilledCopyIsKnownAndRemoved) {
  Spit(root_ / "target.mdb", "old target");
  auto env = MakeEnv();
  // Large enough that the copy is caught in the middle; doubled when it was not.
  for (std::size_t size = std::size_t{16} << 20; size <= (std::size_t{64} << 20); size *= 2) {
    Spit(root_ / "source.mdb", std::string(size, 'S'));
    // The copy runs in a forked child so that it can be killed partway. The parent only watches
    // the shared folder through its own Env.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child swallows any failure and leaves with _exit, so it runs neither the parent's exit
    // handlers nor any test teardown.
    if (child == 0) {
      try {
        env->CopyFileReplacing(P("source.mdb"), P("target.mdb"));
      } catch (...) {
      }
      ::_exit(0);
    }
    bool seen = false;
    // Lists the folder until a temporary name for target.mdb appears or the child has ended;
    // waitpid with WNOHANG returns 0 while the child still runs.
    while (!seen && ::waitpid(child, nullptr, WNOHANG) == 0) {
      for (const std::string& name : env->ListFiles(root_.string()))
        seen = seen || platform::IsTemporaryNameFor(name, "target.mdb");
    }
    if (!seen) continue;  // finished before it was seen
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (Slurp(root_ / "target.mdb") != "old target") continue;  // renamed before the kill
    // Three entries: the source, the untouched target and the leftover temporary.
    EXPECT_EQ(NamesIn(root_).size(), 3u);
    // Given the target in other letter case, the cleanup still finds the one leftover, removes it
    // and returns 1.
    EXPECT_EQ(platform::RemoveLeftoverTemporaries(*env, P("TARGET.mdb")), 1);
    EXPECT_EQ(NamesIn(root_), (std::vector<std::string>{"source.mdb", "target.mdb"}));
    // One caught copy is enough; ending the loop without one fails the test.
    return;
  }
  ADD_FAILURE() << "no copy was caught before its rename";
}

// Only last_write is changed, and last_access must come back as it was, so setting one time leaves
// the others alone. Stat reports the same last-write value. A missing file gives false on set and
// nullopt on get.
TEST_F(PosixEnvTest, FileTimesRoundTripAndLastAccessStays) {
  Spit(root_ / "source.mdb", "x");
  auto env = MakeEnv();
  const auto before = env->GetFileTimes(P("source.mdb"));
  ASSERT_TRUE(before);
  platform::FileTimes wanted = *before;
  wanted.last_write = 131000000001234567;  // 2016, with 100-ns digits
  ASSERT_TRUE(env->SetFileTimes(P("SOURCE.mdb"), wanted));
  const auto after = env->GetFileTimes(P("source.mdb"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->last_write, wanted.last_write);
  EXPECT_EQ(after->last_access, before->last_access);
  EXPECT_EQ(env->Stat(P("source.mdb"))->last_write, wanted.last_write);
  EXPECT_FALSE(env->SetFileTimes(P("missing.mdb"), wanted));
  EXPECT_EQ(env->GetFileTimes(P("missing.mdb")), std::nullopt);
}

// The second append reaches the first file through other letter case. Once the file is read-only,
// appending fails, and so does appending into a missing folder.
TEST_F(PosixEnvTest, AppendCreatesThenAppendsAndRefusesReadOnly) {
  auto env = MakeEnv();
  env->AppendToFile(P("error.log"), "one\r\n");
  env->AppendToFile(P("ERROR.LOG"), "two\r\n");
  EXPECT_EQ(Slurp(root_ / "error.log"), "one\r\ntwo\r\n");
  fs::permissions(root_ / "error.log", fs::perms::owner_read);
  EXPECT_THAT([&] { env->AppendToFile(P("error.log"), "three"); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env->AppendToFile(P("none/error.log"), "x"); }, testsupport::ThrowsFailure(76));
}

// A 4096-byte page written at 8192 grows the file to 8192 + 4096 = 12288. Reading 4 bytes at 12284
// ends exactly at the end, while 12286 would pass it by two and fails instead of reading short. A
// handle opened for reading refuses Truncate, and truncating through a read-write handle keeps the
// file's identity.
TEST_F(PosixEnvTest, RandomAccessFilesReadWriteAndRefuse) {
  Spit(root_ / "ro.mdb", "read only");
  fs::permissions(root_ / "ro.mdb", fs::perms::owner_read);
  auto env = MakeEnv();
  {
    auto file = env->CreateFile(P("db.mdb"));
    const std::string page(4096, 'p');
    file->Write(8192, std::as_bytes(std::span(page)));
    file->Sync();
    EXPECT_EQ(file->Size(), 12288u);
  }
  auto file = env->OpenFile(P("DB.mdb"), platform::OpenMode::kRead);
  std::vector<std::byte> out(4);
  file->Read(12284, out);
  EXPECT_EQ(out[3], std::byte{'p'});
  EXPECT_THAT([&] { file->Read(12286, out); }, testsupport::ThrowsFailure(62));
  EXPECT_THAT([&] { file->Truncate(0); }, testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env->OpenFile(P("ro.mdb"), platform::OpenMode::kReadWrite); },
              testsupport::ThrowsFailure(70));
  EXPECT_THAT([&] { env->OpenFile(P("none.mdb"), platform::OpenMode::kRead); },
              testsupport::ThrowsFailure(53));
  const auto identity = env->Stat(P("db.mdb"))->identity;
  env->OpenFile(P("db.mdb"), platform::OpenMode::kReadWrite)->Truncate(10);
  EXPECT_EQ(env->Stat(P("db.mdb"))->identity, identity);  // changed in place
}

// Stamp comes from the open handle itself. After a write at 4096 it reports 4096 + 100 = 4196
// bytes. After the path is replaced it still describes the file the handle holds.
TEST_F(PosixEnvTest, AnOpenFileTellsItsStampWithoutThePath) {
  Spit(root_ / "db.mdb", "first");
  auto env = MakeEnv();
  auto file = env->OpenFile(P("DB.MDB"), platform::OpenMode::kReadWrite);
  EXPECT_EQ(file->Stamp(), env->Stat(P("db.mdb")));
  const std::string more(100, 'x');
  file->Write(4096, std::as_bytes(std::span(more)));
  EXPECT_EQ(file->Stamp(), env->Stat(P("db.mdb")));  // our own write, seen from the handle
  EXPECT_EQ(file->Stamp()->size, 4196u);
  // Once the path names another file, the handle still tells its own.
  env->ReplaceWholeFile(P("db.mdb"), "other");
  EXPECT_NE(file->Stamp()->identity, env->Stat(P("db.mdb"))->identity);
  EXPECT_EQ(file->Stamp()->size, 4196u);
}

// Removal resolves letter case. Removing the same file again reports it missing, and a read-only
// file is refused.
TEST_F(PosixEnvTest, RemoveFile) {
  Spit(root_ / "a.tmp", "x");
  Spit(root_ / "ro.tmp", "x");
  fs::permissions(root_ / "ro.tmp", fs::perms::owner_read);
  auto env = MakeEnv();
  env->RemoveFile(P("A.TMP"));
  EXPECT_FALSE(fs::exists(root_ / "a.tmp"));
  EXPECT_THAT([&] { env->RemoveFile(P("a.tmp")); }, testsupport::ThrowsFailure(53));
  EXPECT_THAT([&] { env->RemoveFile(P("ro.tmp")); }, testsupport::ThrowsFailure(70));
}

// CommandLine joins the arguments after the program name with single spaces, keeps a space inside
// an argument as it is, and is empty when there are no arguments. The program folder and names
// come from the running executable, not from argv. The log-path variable is read at each call,
// since setting it after construction changes the result.
TEST_F(PosixEnvTest, ProcessFacts) {
  auto env = MakeEnv({"/opt/x/316_Orlix_Config", "/EXTERNAL=KV9CFG", "/LOGFILE=/srv/a b.log"});
  EXPECT_EQ(env->CommandLine(), "/EXTERNAL=KV9CFG /LOGFILE=/srv/a b.log");
  const fs::path exe = fs::canonical("/proc/self/exe");
  EXPECT_EQ(env->ProgramFolder(), exe.parent_path().string());
  EXPECT_EQ(env->ExecutableFileName(), exe.filename().string());
  EXPECT_EQ(env->ExecutableName(), exe.stem().string());
  EXPECT_EQ(env->ServicePackLogPath(), "/var/log/VelmorServicePack.log");
  setenv("ORLIXCFG_SERVICEPACK_LOG", P("sp.log").c_str(), 1);
  EXPECT_EQ(env->ServicePackLogPath(), P("sp.log"));
  EXPECT_EQ(MakeEnv({"prog"})->CommandLine(), "");
}

// Whatever the first entry is, GetVariable must return its value for its name, so the check needs
// no known variable.
TEST_F(PosixEnvTest, FirstEnvironmentEntryIsTheFirstOfTheProcess) {
  auto env = MakeEnv();
  const auto first = env->FirstEnvironmentEntry();
  ASSERT_TRUE(first);
  const std::size_t equals = first->find('=');
  ASSERT_NE(equals, std::string::npos);
  EXPECT_EQ(env->GetVariable(first->substr(0, equals)), first->substr(equals + 1));
}

// EXPECT_EXIT runs the body in a child process. The parent finding the text on disk, from a file
// that was never closed, proves ExitProcess flushed stdio before ending with status 2.
TEST_F(PosixEnvTest, ExitProcessEndsAtOnceWithTheStatusAfterFlushingStdio) {
  auto env = MakeEnv();
  const std::string out = P("buffered.txt");
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(out.c_str(), "w");
        std::fputs("still in the buffer", file);
        env->ExitProcess(2);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(Slurp(out), "still in the buffer");
}

// Answers are matched without regard to case and stripped of spaces. They are taken one per box
// even when they fit no button, and then the box takes its default. The text mixes quotes, LF, CR,
// backslash, tab, a control byte and UTF-8, so the JSON escaping is exercised.
TEST_F(PosixEnvTest, ScriptedAnswersAndTranscript) {
  setenv("ORLIXCFG_ANSWERS", "no, YES ,bogus,yes", 1);
  setenv("ORLIXCFG_TRANSCRIPT", P("boxes.jsonl").c_str(), 1);
  auto env = MakeEnv();
  const std::string tricky = "Line \"1\"\n\rpath C:\\x\ttab\x01 \xc3\xa4";
  namespace mb = platform::mb;
  struct Box {
    int flags, expected;
  } boxes[] = {
      {mb::kYesNo | mb::kIconQuestion, mb::kIdNo},  // "no"
      {mb::kOk | mb::kIconError, mb::kIdOk},        // "YES" fits no OK box
      {mb::kYesNo | mb::kDefButton2, mb::kIdNo},    // "bogus": default
      {mb::kYesNo, mb::kIdYes},                     // "yes"
      {mb::kYesNo | mb::kDefButton2, mb::kIdNo},    // beyond: default
  };
  for (const auto& box : boxes)
    EXPECT_EQ(env->MessageBox(tricky, "Titel", box.flags), box.expected);

  std::ifstream transcript(root_ / "boxes.jsonl");
  std::string line;
  std::size_t count = 0;
  // The transcript records the answer actually given rather than the scripted word, hence ok for
  // the OK box that was scripted YES.
  const char* words[] = {"no", "ok", "no", "yes", "no"};
  while (std::getline(transcript, line)) {
    // Stops the indexing below from running past the boxes if the transcript holds more lines.
    ASSERT_LT(count, std::size(boxes));
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json.at("text"), tricky);
    EXPECT_EQ(json.at("title"), "Titel");
    EXPECT_EQ(json.at("flags"), boxes[count].flags);
    EXPECT_EQ(json.at("answer"), words[count]);
    // Each record must sit on one line, so newlines in the text must have been escaped.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    ++count;
  }
  EXPECT_EQ(count, std::size(boxes));
}

// With a close-at value of 3 only the third poll is true, and the request is not repeated at later
// polls.
TEST_F(PosixEnvTest, CloseRequestAtTheNthPoll) {
  setenv("ORLIXCFG_CLOSE_AT", "3", 1);
  auto env = MakeEnv();
  std::vector<bool> polls;
  for (int i = 0; i < 5; ++i) polls.push_back(env->PollCloseRequest());
  EXPECT_EQ(polls, (std::vector<bool>{false, false, true, false, false}));
}

// Each of the three signals becomes one close request instead of ending the process, and a single
// poll consumes it.
TEST_F(PosixEnvTest, CloseSignalsRaiseOneRequest) {
  auto env = MakeEnv();
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_FALSE(env->PollCloseRequest());
    std::raise(signal_number);
    EXPECT_TRUE(env->PollCloseRequest()) << signal_number;
    EXPECT_FALSE(env->PollCloseRequest());
  }
}

// BoxAsText prints a title line, then the text with CR LF, LF CR and a lone LF each as one line
// break, then the buttons with the default one starred. kDefButton2 moves the star to No.
TEST(PosixBoxText, ShowsTitleTextLinesAndTheDefaultButton) {
  namespace mb = platform::mb;
  struct Case {
    std::string text;
    int flags;
    std::string expected;
  } cases[] = {
      {"a\n\rb", mb::kOk, "=== T ===\na\nb\n[*OK*]\n"},
      {"a\r\nb\n\nc", mb::kYesNo, "=== T ===\na\nb\n\nc\n[*Yes*]  [ No ]\n"},
      {"q", mb::kYesNo | mb::kDefButton2 | mb::kIconQuestion, "=== T ===\nq\n[ Yes ]  [*No*]\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::posix::BoxAsText(c.text, "T", c.flags), c.expected);
}

}  // namespace

#endif  // _WIN32
