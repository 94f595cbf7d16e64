// The whole job under power loss, at a small size: a run on a project whose
// operator changed limit values loses power at each of its writes in turn.
// Afterwards both databases open clean, the source holds the state before
// the run or after it, the OCX database the operator's or the new one, and
// the next run finishes the job.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/project_tree.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "platform/power_loss_env.h"
#include "run/error_sub.h"
#include "run/run_state.h"
#include "shell/main_window.h"
#include "shell/main_window_design.h"

namespace {

using e2e::ProjectTree;
namespace fs = std::filesystem;

constexpr std::uint64_t kSeeds[] = {11, 12};
// The tree's paths as the system spells them (C:\... on Windows).
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// Every file of the tree, at the same paths, on a disk in memory.
void CopyTree(const fs::path& root, platform::MemoryEnv& disk) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) disk.AddFolder(entry.path().string());
    if (entry.is_regular_file()) {
      disk.PutFile(entry.path().string(), ProjectTree::ReadFile(entry.path()).value());
    }
  }
}

// One silent run of the program in this process; its exit status.
int RunIn(platform::Env& env) {
  run::Window window = shell::MakeMainWindow();
  run::RunState state(env, window, run::ReportStepFailure);
  try {
    shell::Form_Load(state);
  } catch (const platform::ProcessExit& exit) {
    return exit.status;
  }
  return -1;
}

void Prepare(platform::MemoryEnv& disk, const fs::path& root) {
  disk.SetProgramFolder((root / "Bin").string());
  disk.SetCommandLine("/s");
  disk.SetServicePackLogPath((root / "sp.log").string());
}

std::vector<std::string> Findings(platform::Env& env, const std::string& path) {
  mdb::Database db = mdb::Database::Open(env, path, mdb::Access::kReadWrite);
  std::vector<std::string> out;
  for (const auto& f : mdb::CheckDatabase(db)) out.push_back(f.object + ": " + f.problem);
  return out;
}

TEST(PowerLossJob, AtEveryWriteOfARunLeavesOldOrNewAndTheNextRunFinishes) {
  if (auto missing = ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
  ProjectTree tree;
  sample_project::Options options;
  options.machines = 3;
  options.template_rows = 12;
  tree.WriteSample(options);
  ASSERT_EQ(tree.Run("/s"), 0) << tree.ErrorLogText();
  tree.ChangeRows(tree.OcxDb(), "PRESET_DEFS",
                  [](const std::vector<std::string>& columns, mdb::Row& row) {
                    for (std::size_t c = 0; c < columns.size(); ++c) {
                      if (columns[c] == "max") row[c] = 999.0;
                    }
                    return true;
                  });
  const std::string source = tree.SourceDb().string();
  const std::string ocx = tree.OcxDb().string();

  // The run without a power cut: its writes and what it leaves.
  platform::MemoryEnv clean(kSeparator);
  CopyTree(tree.root(), clean);
  Prepare(clean, tree.root());
  const std::string old_source = *clean.FileBytes(source);
  const std::string old_ocx = *clean.FileBytes(ocx);
  platform::PowerLossEnv counter(clean);
  ASSERT_EQ(RunIn(counter), 0);
  const int writes = counter.WriteCount();
  const std::string new_source = *clean.FileBytes(source);
  ASSERT_NE(new_source, old_source);
  ASSERT_GT(writes, 0);

  for (int n = 1; n <= writes; ++n) {
    for (std::uint64_t seed : kSeeds) {
      SCOPED_TRACE("power lost at write " + std::to_string(n) + " of " + std::to_string(writes) +
                   ", seed " + std::to_string(seed));
      platform::MemoryEnv disk(kSeparator);
      CopyTree(tree.root(), disk);
      Prepare(disk, tree.root());
      platform::PowerLossEnv env(disk);
      env.CutPowerAtWrite(n, seed);
      EXPECT_THROW(RunIn(env), platform::PowerCut);
      env.ApplyPowerLoss();

      EXPECT_EQ(Findings(disk, source), std::vector<std::string>{});
      const std::string now = *disk.FileBytes(source);
      EXPECT_TRUE(now == old_source || now == new_source) << "the source is neither old nor new";
      const std::string ocx_now = *disk.FileBytes(ocx);
      EXPECT_TRUE(ocx_now == old_ocx || ocx_now == new_source) << "the OCX database is torn";

      // The next run, after a sample of the crash points (a whole run costs
      // more than the crash and the checks together).
      if (seed != kSeeds[0] || (n % 4 != 0 && n != writes)) continue;
      ASSERT_EQ(RunIn(disk), 0);
      EXPECT_EQ(*disk.FileBytes(source), *disk.FileBytes(ocx));
      EXPECT_EQ(Findings(disk, source), std::vector<std::string>{});
    }
  }
  RecordProperty("crash_points", writes * static_cast<int>(std::size(kSeeds)));
}

}  // namespace
