#pragma once
// An Env over a MemoryEnv that loses power at a chosen write, for crash
// tests. Until then it tracks, for every file it opened or created, the
// content as of the last sync and the writes and truncations since. The
// chosen File::Write is the one under way when the power goes: it and every
// later call on the Env or its files throw PowerCut. ApplyPowerLoss then
// leaves on the MemoryEnv what a disk could hold after the power came back:
// each file as of its last sync plus a random subset of the changes since,
// in order, the last one kept possibly torn after a whole 512-byte sector.
//
// Creating, removing and replacing files (and appending to them) counts as
// durable at once, as a journaling file system keeps its directory.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/memory_env.h"

namespace platform {

// Thrown by every call once the power is gone; not a Failure, so that no
// handler of the program takes it for one it can report and go on from.
struct PowerCut : std::exception {
  const char* what() const noexcept override { return "power cut"; }
};

class PowerLossEnv : public EnvWrapper {
 public:
  explicit PowerLossEnv(MemoryEnv& disk) : EnvWrapper(disk), disk_(disk) {}

  // The n-th File::Write from now (1 = the next one) is cut; the choice of
  // surviving writes follows the seed.
  void CutPowerAtWrite(int n, std::uint64_t seed);
  // File::Write calls since construction (before the cut).
  int WriteCount() const { return writes_; }
  bool PowerIsOut() const { return out_; }
  // Puts the surviving content of every tracked file on the MemoryEnv.
  void ApplyPowerLoss();

  // Called by its files.
  void BeforeWrite(const std::string& path, std::uint64_t offset, std::span<const std::byte> data);
  void BeforeTruncate(const std::string& path, std::uint64_t size);
  void AfterSync(const std::string& path);
  void RequirePower() const;

  std::optional<FileStamp> Stat(std::string_view path) override;
  bool IsOrdinaryFile(std::string_view path) override;
  std::optional<std::string> ReadWholeFile(std::string_view path) override;
  void ReplaceWholeFile(std::string_view path, std::string_view bytes) override;
  void AppendToFile(std::string_view path, std::string_view bytes) override;
  std::unique_ptr<File> OpenFile(std::string_view path, OpenMode mode) override;
  std::unique_ptr<File> CreateFile(std::string_view path) override;
  void CopyFileReplacing(std::string_view source, std::string_view target) override;
  void RemoveFile(std::string_view path) override;
  bool SetFileTimes(std::string_view path, const FileTimes& times) override;

 private:
  // A write (data) or a truncation (no data) not yet synced.
  struct Change {
    std::uint64_t at = 0;  // offset of a write, new size of a truncation
    std::optional<std::string> data;
  };
  struct Tracked {
    std::string durable;
    std::vector<Change> changes;
  };
  void Track(const std::string& path);

  MemoryEnv& disk_;
  std::map<std::string, Tracked> files_;  // by resolved path
  int writes_ = 0;
  std::optional<int> cut_at_;
  bool out_ = false;
  std::mt19937_64 random_;
};

}  // namespace platform
