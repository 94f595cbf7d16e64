#pragma once
// An Env that passes every call to another Env and injects write failures:
// the N-th write fails, a disk that is full past a byte budget, and paths
// that are read-only. Writes are ReplaceWholeFile, AppendToFile,
// CopyFileReplacing and File::Write of files it opened (each call counts
// once), so a test can make "the 3rd page write" fail. A failed write
// changes nothing. Syncs of the files it opened are counted, so that a test
// sees when data was made durable. The FaultyEnv must outlive the files it
// opened.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"

namespace platform {

class FaultyEnv : public EnvWrapper {
 public:
  explicit FaultyEnv(Env& inner) : EnvWrapper(inner), inner_(inner) {}

  // The n-th write counted from now (1 = the next one) fails with `error`.
  void FailWrite(int n, std::int32_t error = err::kDeviceIo);
  // Writes that would bring the space taken from now past `bytes` fail with
  // 61 (disk full). A file write takes only the bytes that grow the file, so
  // that overwriting what a file holds works on a full disk, as it does on
  // a real one.
  void LimitDiskTo(std::uint64_t bytes);
  // Writing, creating, opening for writing or removing the file fails with
  // 70 (permission denied); paths compare as the inner Env resolves them.
  void MakeReadOnly(std::string_view path);
  // Writes attempted since construction, failed ones included.
  int WriteCount() const { return writes_; }
  // Syncs of the files it opened since construction.
  int SyncCount() const { return syncs_; }

  // Called for every write: counts it and throws when a fault applies.
  void BeforeWrite(std::string_view path, std::uint64_t size);
  // Called for every sync of a file it opened: counts it.
  void CountSync() { ++syncs_; }

  // Writes and the removal go through the fault checks; every other call
  // passes on unchanged.
  void ReplaceWholeFile(std::string_view path, std::string_view bytes) override;
  void AppendToFile(std::string_view path, std::string_view bytes) override;
  std::unique_ptr<File> OpenFile(std::string_view path, OpenMode mode) override;
  std::unique_ptr<File> CreateFile(std::string_view path) override;
  void CopyFileReplacing(std::string_view source, std::string_view target) override;
  void RemoveFile(std::string_view path) override;
  bool SetFileTimes(std::string_view path, const FileTimes& times) override;

 private:
  bool IsReadOnly(std::string_view path);
  void RequireNotReadOnly(std::string_view path);

  Env& inner_;
  int writes_ = 0;
  int syncs_ = 0;
  std::optional<int> failing_write_;  // absolute write number
  std::int32_t failing_error_ = err::kDeviceIo;
  std::optional<std::uint64_t> disk_budget_;
  std::uint64_t bytes_since_limit_ = 0;
  std::vector<std::string> read_only_;
};

}  // namespace platform
