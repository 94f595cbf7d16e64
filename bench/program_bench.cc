// The whole program on generated units: 10 machines, three additional
// fields, and an OCX database from the previous run whose rows all match.
// Each measured run is the same second run (the two databases are put back
// before it, untimed). Reports the wall time, the CPU time (user + system)
// and the peak memory of the program's process, then a series with the ratio
// of each step to the one before.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/env.h"
#include "sample_project/sample_project.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kMachines = 10;

struct ProcessRun {
  double seconds = 0;
  double cpu_seconds = 0;
  double peak_mb = 0;
  int status = -1;
};

// Runs the program in silent mode and waits for it.
ProcessRun RunProgram(const fs::path& program, const fs::path& root) {
  const std::string log = "ORLIXCFG_SERVICEPACK_LOG=" + (root / "VelmorServicePack.log").string();
  std::vector<std::string> env_texts = {"ORLIX_BENCH=1", log};
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  std::string silent = "/EXTERNAL=SILENT";
  char* argv[] = {path.data(), silent.data(), nullptr};

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  ProcessRun run;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto to_seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  run.cpu_seconds = to_seconds(usage.ru_utime) + to_seconds(usage.ru_stime);
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A unit of `rows` generated rows after its first run, with copies of both
// databases to put back before every measured run.
class Unit {
 public:
  explicit Unit(int rows) {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("orlix_bench_" + std::to_string(random()));
    const auto env = platform::MakeSystemEnv(0, nullptr);
    sample_project::WriteSampleProject(*env, root_,
                                       {.machines = kMachines,
                                        .template_rows = rows / kMachines,
                                        .additional_fields = {"unit", "speed", "temp"}});
    program_ = root_ / "Bin" / "316_Orlix_Config";
    fs::copy_file(ORLIX_PROGRAM, program_);
    first_run_ = RunProgram(program_, root_);
    fs::copy_file(Source(), root_ / "source.saved");
    fs::copy_file(Ocx(), root_ / "ocx.saved");
  }
  ~Unit() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  ProcessRun SecondRun() {
    fs::copy_file(root_ / "source.saved", Source(), fs::copy_options::overwrite_existing);
    fs::copy_file(root_ / "ocx.saved", Ocx(), fs::copy_options::overwrite_existing);
    return RunProgram(program_, root_);
  }
  const ProcessRun& first_run() const { return first_run_; }

 private:
  fs::path Source() const { return root_ / "316_Orlix" / "316_Orlix_Source.mdb"; }
  fs::path Ocx() const { return root_ / "316_Orlix" / "316_Orlix.mdb"; }

  fs::path root_;
  fs::path program_;
  ProcessRun first_run_;
};

void BM_WholeProgram(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Unit unit(rows);
  if (unit.first_run().status != 0) {
    state.SkipWithError("the first run failed");
    return;
  }
  double peak_mb = 0;
  double cpu_seconds = 0;
  for (auto _ : state) {
    const ProcessRun run = unit.SecondRun();
    if (run.status != 0) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak_mb = std::max(peak_mb, run.peak_mb);
    cpu_seconds += run.cpu_seconds;
  }
  state.counters["rows"] = rows;
  state.counters["peak_MB"] = peak_mb;
  state.counters["cpu_s"] = cpu_seconds / static_cast<double>(state.iterations());
  state.counters["first_run_s"] = unit.first_run().seconds;
}

BENCHMARK(BM_WholeProgram)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(15000)
    ->Arg(30000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints what the console reporter prints, and keeps each run for the series.
class SeriesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto counter = [&](const char* name) {
        const auto found = run.counters.find(name);
        return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
      };
      series_.push_back({counter("rows"), run.GetAdjustedRealTime() / 1000.0, counter("cpu_s"),
                         counter("peak_MB")});
    }
  }

  void PrintSeries() const {
    std::printf("\n%8s %10s %10s %10s %12s %12s %12s\n", "rows", "time s", "CPU s", "peak MB",
                "rows ratio", "time ratio", "CPU ratio");
    for (std::size_t i = 0; i < series_.size(); ++i) {
      const Point& p = series_[i];
      if (i == 0) {
        std::printf("%8.0f %10.3f %10.3f %10.1f %12s %12s %12s\n", p.rows, p.seconds, p.cpu_seconds,
                    p.peak_mb, "-", "-", "-");
      } else {
        const Point& before = series_[i - 1];
        std::printf("%8.0f %10.3f %10.3f %10.1f %12.2f %12.2f %12.2f\n", p.rows, p.seconds,
                    p.cpu_seconds, p.peak_mb, p.rows / before.rows, p.seconds / before.seconds,
                    p.cpu_seconds / before.cpu_seconds);
      }
    }
  }

 private:
  struct Point {
    double rows;
    double seconds;
    double cpu_seconds;
    double peak_mb;
  };
  std::vector<Point> series_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SeriesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSeries();
  benchmark::Shutdown();
  return 0;
}
