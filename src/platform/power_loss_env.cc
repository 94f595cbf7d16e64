/*
 * Wraps each file the Env opens or creates in PowerLossFile, which reports every write and
 * truncation to the Env before passing it on, and every sync after it. The Env keeps two records
 * per resolved path: the bytes as of the last sync and the list of changes since. It also counts
 * writes, and at the chosen count it sets out_ and throws. ApplyPowerLoss rebuilds each tracked
 * file from those records and writes the result back to the MemoryEnv. Whole-file operations pass
 * straight through and end tracking for their path.
 */
#include "platform/power_loss_env.h"

#include <algorithm>

namespace platform {
namespace {

// A torn write keeps a whole number of these bytes.
constexpr std::uint64_t kSector = 512;

// A file of the env: every change is tracked before it is made.
class PowerLossFile : public File {
 public:
  PowerLossFile(std::unique_ptr<File> inner, PowerLossEnv& env, std::string path)
      : inner_(std::move(inner)), env_(env), path_(std::move(path)) {}

  std::uint64_t Size() override {
    // Reads need power too, but they change nothing, so they are not recorded.
    env_.RequirePower();
    return inner_->Size();
  }
  void Read(std::uint64_t offset, std::span<std::byte> out) override {
    env_.RequirePower();
    inner_->Read(offset, out);
  }
  void Write(std::uint64_t offset, std::span<const std::byte> data) override {
    // This is recorded before the inner write. The cut write throws here and never reaches the
    // inner file, yet it stays among the changes ApplyPowerLoss may keep, like a write the disk
    // had begun.
    env_.BeforeWrite(path_, offset, data);
    inner_->Write(offset, data);
  }
  void Truncate(std::uint64_t size) override {
    env_.BeforeTruncate(path_, size);
    inner_->Truncate(size);
  }
  void Sync() override {
    env_.RequirePower();
    inner_->Sync();
    // Only after the inner sync succeeds do the current bytes become the durable base.
    env_.AfterSync(path_);
  }
  // Answers even after the cut, since it touches no data.
  bool Writable() const override { return inner_->Writable(); }

 private:
  std::unique_ptr<File> inner_;
  PowerLossEnv& env_;
  std::string path_;
};

void Apply(std::string& content, std::uint64_t at, std::string_view data) {
  // A write past the end first pads the gap with zero bytes: offset 10 on 4 bytes of content grows
  // it to 10 plus the data size.
  if (content.size() < at + data.size()) content.resize(at + data.size(), '\0');
  std::copy(data.begin(), data.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

void PowerLossEnv::CutPowerAtWrite(int n, std::uint64_t seed) {
  // The count is relative to writes so far: with 7 writes done, n = 1 cuts the 8th.
  cut_at_ = writes_ + n;
  random_.seed(seed);
}

void PowerLossEnv::RequirePower() const {
  if (out_) throw PowerCut();
}

void PowerLossEnv::Track(const std::string& path) {
  // A path already tracked keeps its record, so reopening does not forget unsynced changes.
  if (files_.count(path) != 0) return;
  // The durable base is what the disk holds now; a missing file counts as empty.
  files_[path].durable = disk_.FileBytes(path).value_or(std::string());
}

void PowerLossEnv::BeforeWrite(const std::string& path, std::uint64_t offset,
                               std::span<const std::byte> data) {
  RequirePower();
  // The count goes up before the check, so the cut write is the one that makes writes_ reach
  // cut_at_; truncations are never counted.
  ++writes_;
  files_[path].changes.push_back(
      Change{offset, std::string(reinterpret_cast<const char*>(data.data()), data.size())});
  if (cut_at_ && writes_ == *cut_at_) {
    out_ = true;
    throw PowerCut();
  }
}

void PowerLossEnv::BeforeTruncate(const std::string& path, std::uint64_t size) {
  RequirePower();
  files_[path].changes.push_back(Change{size, std::nullopt});
}

void PowerLossEnv::AfterSync(const std::string& path) {
  Tracked& file = files_[path];
  // The bytes are re-read from the disk after the inner sync, since the earlier changes are now
  // part of them.
  file.durable = disk_.FileBytes(path).value_or(std::string());
  file.changes.clear();
}

void PowerLossEnv::ApplyPowerLoss() {
  std::bernoulli_distribution keep(0.5);
  for (auto& [path, file] : files_) {
    if (!disk_.FileBytes(path)) continue;  // removed
    std::string content = file.durable;
    std::vector<const Change*> kept;
    for (const Change& change : file.changes) {
      // Each change survives on its own with probability one half, and survivors keep their
      // original order.
      if (keep(random_)) kept.push_back(&change);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Change& change = *kept[i];
      if (!change.data) {
        // A kept truncation only shortens; a larger size leaves the content as it is.
        content.resize(std::min<std::uint64_t>(content.size(), change.at));
        continue;
      }
      std::string_view data = *change.data;
      const bool last = i + 1 == kept.size();
      // Only the last kept write can tear, and only when it is longer than one sector, again with
      // probability one half. For example, 1300 bytes give 2 whole sectors and are cut to 0 or 512
      // bytes.
      if (last && data.size() > kSector && keep(random_)) {
        const std::uint64_t sectors = data.size() / kSector;
        data = data.substr(
            0, std::uniform_int_distribution<std::uint64_t>(0, sectors - 1)(random_) * kSector);
      }
      Apply(content, change.at, data);
    }
    disk_.PutFile(path, content);
  }
  // Tracking starts afresh, power comes back and no cut is pending.
  files_.clear();
  out_ = false;
  cut_at_.reset();
}

std::optional<FileStamp> PowerLossEnv::Stat(std::string_view path) {
  RequirePower();
  return EnvWrapper::Stat(path);
}

bool PowerLossEnv::IsOrdinaryFile(std::string_view path) {
  RequirePower();
  return EnvWrapper::IsOrdinaryFile(path);
}

std::optional<std::string> PowerLossEnv::ReadWholeFile(std::string_view path) {
  RequirePower();
  return EnvWrapper::ReadWholeFile(path);
}

void PowerLossEnv::ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  RequirePower();
  EnvWrapper::ReplaceWholeFile(path, bytes);
  // Tracking ends only when the wrapped call returned; a throwing call leaves the record in place.
  files_.erase(disk_.ResolvePath(path));
}

void PowerLossEnv::AppendToFile(std::string_view path, std::string_view bytes) {
  RequirePower();
  EnvWrapper::AppendToFile(path, bytes);
  files_.erase(disk_.ResolvePath(path));
}

std::unique_ptr<File> PowerLossEnv::OpenFile(std::string_view path, OpenMode mode) {
  RequirePower();
  std::unique_ptr<File> inner = EnvWrapper::OpenFile(path, mode);
  const std::string resolved = disk_.ResolvePath(path);
  // An already tracked path keeps its unsynced changes.
  Track(resolved);
  return std::make_unique<PowerLossFile>(std::move(inner), *this, resolved);
}

std::unique_ptr<File> PowerLossEnv::CreateFile(std::string_view path) {
  RequirePower();
  std::unique_ptr<File> inner = EnvWrapper::CreateFile(path);
  const std::string resolved = disk_.ResolvePath(path);
  // A new file starts durable and empty, replacing any record left from an earlier file at the
  // path.
  files_[resolved] = Tracked{};
  return std::make_unique<PowerLossFile>(std::move(inner), *this, resolved);
}

void PowerLossEnv::CopyFileReplacing(std::string_view source, std::string_view target) {
  RequirePower();
  EnvWrapper::CopyFileReplacing(source, target);
  files_.erase(disk_.ResolvePath(target));
}

void PowerLossEnv::RemoveFile(std::string_view path) {
  RequirePower();
  // The path is resolved while the file still exists, before it is removed.
  const std::string resolved = disk_.ResolvePath(path);
  EnvWrapper::RemoveFile(path);
  files_.erase(resolved);
}

bool PowerLossEnv::SetFileTimes(std::string_view path, const FileTimes& times) {
  RequirePower();
  return EnvWrapper::SetFileTimes(path, times);
}

}  // namespace platform
