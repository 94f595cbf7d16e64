// Runs killed at many moments: the program is started on a project whose
// operator changed a limit value, and killed part-way (SIGKILL; on Windows
// TerminateProcess). The source database then opens clean with PRESET_DEFS
// either as before the run or as a whole run leaves it, and the next run
// finishes the job.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/project_tree.h"
#include "mdb/database.h"
#include "mdb/pager/rollback_journal.h"
#include "support/process_run.h"
#include "support/shared_data.h"

namespace {

using e2e::ProjectTree;
namespace fs = std::filesystem;

// Fewer under Wine, where a run of this size takes about ten times as long.
#ifdef _WIN32
constexpr int kMoments = 4;
#else
constexpr int kMoments = 12;
#endif
constexpr char kPresets[] = "PRESET_DEFS";

sample_project::Options LargerProject() {
  sample_project::Options options;
  options.machines = 10;
  options.template_rows = 400;  // 4,000 rows
  return options;
}

// The operator's change: a new maximum for every row of one variable.
void OperatorSetsMax(ProjectTree& tree, double max) {
  tree.ChangeRows(tree.OcxDb(), kPresets,
                  [&](const std::vector<std::string>& columns, mdb::Row& row) {
                    for (std::size_t c = 0; c < columns.size(); ++c) {
                      if (columns[c] == "max") row[c] = max;
                    }
                    return true;
                  });
}

std::vector<std::string> MaxColumn(ProjectTree& tree) {
  return tree.ReadTable(tree.SourceDb(), kPresets).Column("max");
}

// Starts the program in the tree and kills it after `delay`; false when it
// had ended by then.
bool RunKilledAfter(ProjectTree& tree, std::chrono::microseconds delay) {
  testsupport::ProcessOptions options;
  options.working_folder = tree.root();
  options.detached = true;
  options.environment = std::vector<std::string>{
      "ORLIX_E2E_USER=abc", "ORLIXCFG_SERVICEPACK_LOG=" + (tree.root() / "sp.log").string(),
      "ORLIXCFG_ANSWERS="};
  std::optional<testsupport::ChildProcess> child =
      testsupport::ChildProcess::Start(e2e::ProgramInTree(tree.root()), {"/s"}, options);
  if (!child) ADD_FAILURE() << "the program did not start";
  if (!child) return false;
  std::this_thread::sleep_for(delay);
  const bool ended = child->Poll().has_value();
  child->Kill();
  child->Wait();
  return !ended;
}

TEST(KilledRun, LeavesTheSourceOldOrNewAndTheNextRunFinishes) {
  if (auto missing = ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
  // A whole run on the changed project: how long it takes and what it leaves.
  std::vector<std::string> old_max;
  std::vector<std::string> new_max;
  std::chrono::microseconds whole{};
  {
    ProjectTree tree;
    tree.WriteSample(LargerProject());
    ASSERT_EQ(tree.Run("/s"), 0) << tree.ErrorLogText();
    old_max = MaxColumn(tree);
    OperatorSetsMax(tree, 4321.0);
    // The quickest of three runs: a busy machine only stretches a run, so
    // the moments below fall inside the runs that follow.
    whole = std::chrono::microseconds::max();
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(tree.Run("/s"), 0) << tree.ErrorLogText();
      whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start));
    }
    new_max = MaxColumn(tree);
    ASSERT_NE(old_max, new_max);
  }

  int killed = 0;
  for (int moment = 1; moment <= kMoments; ++moment) {
    SCOPED_TRACE("killed at " + std::to_string(moment) + "/" + std::to_string(kMoments + 1) +
                 " of a run");
    ProjectTree tree;
    tree.WriteSample(LargerProject());
    ASSERT_EQ(tree.Run("/s"), 0) << tree.ErrorLogText();
    OperatorSetsMax(tree, 4321.0);
    if (RunKilledAfter(tree, whole * moment / (kMoments + 1))) ++killed;

    {
      // Opening for writing puts back a journal the killed run left.
      mdb::Database db = mdb::Database::Open(*platform::MakeSystemEnv(0, nullptr),
                                             tree.SourceDb().string(), mdb::Access::kReadWrite);
    }
    EXPECT_FALSE(fs::exists(mdb::JournalPathFor(tree.SourceDb().string())));
    EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
    const std::vector<std::string> max = MaxColumn(tree);
    EXPECT_TRUE(max == old_max || max == new_max) << "neither the old nor the new table";

    EXPECT_EQ(tree.Run("/s"), 0) << tree.ErrorLogText();
    EXPECT_EQ(MaxColumn(tree), new_max);
    tree.ExpectFinishedJob();
  }
  EXPECT_GT(killed, kMoments / 2) << "too few runs were still going when killed";
}

}  // namespace
