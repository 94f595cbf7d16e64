// The automation variables around any Env: scripted answers and the
// transcript, a close request at the N-th poll beside the system's own, and
// the service-pack log's path. The wrapped Env here is a MemoryEnv, so the
// same checks run on every platform.

#include "platform/automation_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_env.h"

namespace platform {
namespace {

// An AutomationEnv over a MemoryEnv with these environment entries.
struct Automated {
  explicit Automated(std::vector<std::string> environment) {
    auto memory = std::make_unique<MemoryEnv>();
    system = memory.get();
    system->AddFolder("/log");
    system->SetEnvironment(std::move(environment));
    system->SetServicePackLogPath("/var/log/VelmorServicePack.log");
    env = std::make_unique<AutomationEnv>(std::move(memory));
  }
  MemoryEnv* system = nullptr;
  std::unique_ptr<AutomationEnv> env;
};

TEST(AutomationEnv, ScriptedAnswersAreTakenInTurnAndTranscribed) {
  Automated a({"ORLIXCFG_ANSWERS=no, maybe ,yes", "ORLIXCFG_TRANSCRIPT=/log/boxes.jsonl"});
  const struct {
    int flags;
    int expected;
  } boxes[] = {
      {mb::kYesNo | mb::kIconQuestion, mb::kIdNo},  // "no"
      {mb::kYesNo | mb::kDefButton2, mb::kIdNo},    // unknown word: default
      {mb::kOk, mb::kIdOk},                         // "yes" not offered: default
      {mb::kYesNo, mb::kIdYes},                     // beyond the list: default
  };
  for (const auto& box : boxes) {
    EXPECT_EQ(a.env->MessageBox("Text", "Title", box.flags), box.expected) << box.flags;
  }
  EXPECT_TRUE(a.system->MessageBoxes().empty()) << "a scripted run asked the system";
  std::istringstream lines(a.system->FileBytes("/log/boxes.jsonl").value_or(""));
  std::vector<std::string> transcript;
  for (std::string line; std::getline(lines, line);) transcript.push_back(line);
  ASSERT_EQ(transcript.size(), 4u);
  EXPECT_EQ(transcript[0], R"({"title":"Title","flags":36,"text":"Text","answer":"no"})");
}

TEST(AutomationEnv, WithoutScriptedAnswersTheSystemAsks) {
  Automated a({});
  a.system->QueueAnswer(mb::kIdNo);
  EXPECT_EQ(a.env->MessageBox("Text", "Title", mb::kYesNo), mb::kIdNo);
  EXPECT_EQ(a.system->MessageBoxes().size(), 1u);
  EXPECT_EQ(a.system->FilePaths(), std::vector<std::string>{}) << "a transcript without asking";
}

TEST(AutomationEnv, CloseRequestsFromTheScriptAndFromTheSystem) {
  Automated a({"ORLIXCFG_CLOSE_AT=2"});
  a.system->RaiseCloseRequestAtPoll(4);
  std::vector<bool> polls;
  for (int i = 0; i < 5; ++i) polls.push_back(a.env->PollCloseRequest());
  EXPECT_EQ(polls, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(a.system->PollCount(), 5) << "the system's request is taken at every poll";
}

TEST(AutomationEnv, ServicePackLogPathFromTheVariableWhenSet) {
  EXPECT_EQ(Automated({"ORLIXCFG_SERVICEPACK_LOG=/log/sp.log"}).env->ServicePackLogPath(),
            "/log/sp.log");
  EXPECT_EQ(Automated({"ORLIXCFG_SERVICEPACK_LOG="}).env->ServicePackLogPath(),
            "/var/log/VelmorServicePack.log");
  EXPECT_EQ(Automated({}).env->ServicePackLogPath(), "/var/log/VelmorServicePack.log");
}

}  // namespace
}  // namespace platform
