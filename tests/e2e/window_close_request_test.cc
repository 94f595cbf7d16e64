// A run asked from outside to close through its hidden window, as Windows
// does at logoff or when a person closes it from the task manager (run under
// Wine on a virtual display in CI): the request is the window model's, and
// the cancel question decides it. Granted, the run ends before the copy;
// refused, the sender hears so and the run finishes its job.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/process_window.h"
#include "e2e/program_run.h"
#include "e2e/project_tree.h"

namespace {

using e2e::ProjectTree;

sample_project::Options LargerProject() {
  sample_project::Options options;
  options.machines = 10;
  options.template_rows = 400;  // 4,000 rows: the run polls for a while
  return options;
}

// The hidden window of the process, once its first poll has opened it;
// nullptr when the process ends first.
HWND WindowOf(testsupport::ChildProcess& child) {
  return e2e::AwaitWindowOf(child, L"Orlix316ConfigWindow", /*visible_only=*/false);
}

class WindowCloseRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
    tree.WriteSample(LargerProject());
    ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  }

  ProjectTree tree;
};

TEST_F(WindowCloseRequest, GrantedEndsTheRunBeforeTheCopy) {
  const auto ocx_before = ProjectTree::ReadFile(tree.OcxDb());
  std::optional<testsupport::ChildProcess> child =
      e2e::StartProgram(tree.root(), "", "yes", std::nullopt);
  ASSERT_TRUE(child);
  const HWND window = WindowOf(*child);
  ASSERT_NE(window, nullptr) << "the run showed no window (Wine needs a display)";
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));

  EXPECT_EQ(child->Wait(), 2);
  const auto boxes = tree.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["title"], "Cancel?");
  EXPECT_EQ(boxes[0]["answer"], "yes");
  EXPECT_EQ(ProjectTree::ReadFile(tree.OcxDb()), ocx_before);
  EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
}

TEST_F(WindowCloseRequest, RefusedSessionEndIsAnsweredAndTheRunFinishes) {
  std::optional<testsupport::ChildProcess> child =
      e2e::StartProgram(tree.root(), "", "no", std::nullopt);
  ASSERT_TRUE(child);
  const HWND window = WindowOf(*child);
  ASSERT_NE(window, nullptr) << "the run showed no window (Wine needs a display)";
  // Returns once the program has decided: FALSE keeps the session.
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);

  EXPECT_EQ(child->Wait(), 0) << tree.ErrorLogText();
  const auto boxes = tree.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["title"], "Cancel?");
  EXPECT_EQ(boxes[0]["answer"], "no");
  tree.ExpectFinishedJob();
}

}  // namespace

#endif  // _WIN32
