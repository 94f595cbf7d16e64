/*
 * Implements FaultyEnv's checks: each write, whether a whole-file call on the env or a Write on a
 * FaultyFile it handed out, first calls BeforeWrite, which bumps the counter and throws before the
 * inner Env is reached, so a refused write leaves files unchanged. Opening, creating and removing
 * consult only the read-only list. SetFileTimes reports a read-only path by returning false rather
 * than throwing.
 */
#include "platform/faulty_env.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kSource = "FaultyEnv";

// A File whose writes pass through the env's fault checks.
class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, FaultyEnv& env, std::string path)
      : inner_(std::move(inner)), env_(env), path_(std::move(path)) {}

  std::uint64_t Size() override { return inner_->Size(); }
  std::optional<FileStamp> Stamp() override { return inner_->Stamp(); }
  void Read(std::uint64_t offset, std::span<std::byte> out) override { inner_->Read(offset, out); }
  void Write(std::uint64_t offset, std::span<const std::byte> data) override {
    // Only the bytes that grow the file take space on the disk.
    const std::uint64_t size = inner_->Size();
    const std::uint64_t end = offset + data.size();
    // A 100-byte file written with 20 bytes at offset 90 ends at 110, so 110 - max(100, 90) = 10
    // bytes are charged; a write wholly inside the file charges 0.
    env_.BeforeWrite(path_, end > size ? end - std::max(size, offset) : 0);
    inner_->Write(offset, data);
  }
  void Truncate(std::uint64_t size) override { inner_->Truncate(size); }
  void Sync() override {
    inner_->Sync();
    // Counted only after the inner sync returns, so a sync that throws is not counted.
    env_.CountSync();
  }
  bool Writable() const override { return inner_->Writable(); }

 private:
  std::unique_ptr<File> inner_;
  FaultyEnv& env_;
  std::string path_;
};

}  // namespace

void FaultyEnv::FailWrite(int n, std::int32_t error) {
  // Stored as an absolute count: with 4 writes done, n = 1 fails write 5. An n below 1 never
  // matches, since the counter is bumped before the comparison.
  failing_write_ = writes_ + n;
  failing_error_ = error;
}

void FaultyEnv::LimitDiskTo(std::uint64_t bytes) {
  disk_budget_ = bytes;
  bytes_since_limit_ = 0;
}

void FaultyEnv::MakeReadOnly(std::string_view path) {
  read_only_.push_back(inner_.ResolvePath(path));
}

bool FaultyEnv::IsReadOnly(std::string_view path) {
  const std::string resolved = inner_.ResolvePath(path);
  return std::find(read_only_.begin(), read_only_.end(), resolved) != read_only_.end();
}

void FaultyEnv::RequireNotReadOnly(std::string_view path) {
  if (IsReadOnly(path)) {
    throw Failure(err::kPermissionDenied, kSource, "'" + std::string(path) + "' is read-only");
  }
}

void FaultyEnv::BeforeWrite(std::string_view path, std::uint64_t size) {
  ++writes_;
  if (failing_write_ && writes_ == *failing_write_) {
    throw Failure(failing_error_, kSource,
                  "Write " + std::to_string(writes_) + " to '" + std::string(path) + "' failed");
  }
  RequireNotReadOnly(path);
  if (disk_budget_) {
    // Space left is budget minus use, clamped at zero: with a 100-byte budget and 80 used, a
    // 30-byte write throws 61 and is not added to the use.
    if (size > *disk_budget_ - std::min(*disk_budget_, bytes_since_limit_)) {
      throw Failure(err::kDiskFull, kSource, "Disk full writing '" + std::string(path) + "'");
    }
    bytes_since_limit_ += size;
  }
}

void FaultyEnv::ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  BeforeWrite(path, bytes.size());
  inner_.ReplaceWholeFile(path, bytes);
}

void FaultyEnv::AppendToFile(std::string_view path, std::string_view bytes) {
  BeforeWrite(path, bytes.size());
  inner_.AppendToFile(path, bytes);
}

std::unique_ptr<File> FaultyEnv::OpenFile(std::string_view path, OpenMode mode) {
  // Opening for reading is never refused; writes through the returned file still meet the
  // read-only check in BeforeWrite.
  if (mode == OpenMode::kReadWrite) RequireNotReadOnly(path);
  return std::make_unique<FaultyFile>(inner_.OpenFile(path, mode), *this, std::string(path));
}

std::unique_ptr<File> FaultyEnv::CreateFile(std::string_view path) {
  RequireNotReadOnly(path);
  return std::make_unique<FaultyFile>(inner_.CreateFile(path), *this, std::string(path));
}

void FaultyEnv::CopyFileReplacing(std::string_view source, std::string_view target) {
  const auto stamp = inner_.Stat(source);
  // Charges the whole source size even when the target already exists; a missing source charges 0
  // and the inner copy decides what follows.
  BeforeWrite(target, stamp ? stamp->size : 0);
  inner_.CopyFileReplacing(source, target);
}

void FaultyEnv::RemoveFile(std::string_view path) {
  RequireNotReadOnly(path);
  inner_.RemoveFile(path);
}

bool FaultyEnv::SetFileTimes(std::string_view path, const FileTimes& times) {
  if (IsReadOnly(path)) return false;
  return inner_.SetFileTimes(path, times);
}

}  // namespace platform
