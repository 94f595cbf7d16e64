/*
 * Keeps a file system and process in memory for tests. Files are shared Node records in files_,
 * keyed by resolved path, and folders are a set of paths. Every lookup goes through ResolvePath,
 * which splits on the chosen separator and matches each name exactly first, then ignoring case.
 * Open files hold the same Node as the table, so their writes show at once, while
 * ReplaceWholeFile, CopyFileReplacing and PutFile install a fresh Node with a new identity and
 * leave files already open on the old one. Message boxes take queued answers and are recorded,
 * close requests follow poll numbers, and ExitProcess throws.
 */
#include "platform/memory_env.h"

#include <algorithm>

#include "platform/file_time.h"
#include "platform/message_box_rules.h"
#include "platform/windows1252.h"

namespace platform {
namespace {

constexpr std::string_view kSource = "MemoryEnv";

// 2020-06-01 00:00:00 UTC: a fixed start so that runs are repeatable.
constexpr std::chrono::seconds kStartOfClock{1'590'969'600};

// Views one Node shared with the env's table; touch_ is the env's Touch, so the MemoryEnv must
// outlive its open files.
class MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<MemoryEnv::Node> node, bool writable,
             std::function<void(MemoryEnv::Node&)> touch)
      : node_(std::move(node)), writable_(writable), touch_(std::move(touch)) {}

  std::uint64_t Size() override { return node_->bytes.size(); }
  std::optional<FileStamp> Stamp() override {
    return FileStamp{node_->bytes.size(), node_->times.last_write, node_->identity};
  }

  void Read(std::uint64_t offset, std::span<std::byte> out) override {
    // Checked in two steps so offset plus size cannot overflow: a 10-byte file read for 4 bytes at
    // offset 8 fails with 62, since 4 > 10 - 8.
    if (offset > node_->bytes.size() || out.size() > node_->bytes.size() - offset) {
      throw Failure(err::kInputPastEnd, std::string(kSource), "Read past the end of the file");
    }
    std::copy_n(reinterpret_cast<const std::byte*>(node_->bytes.data()) + offset, out.size(),
                out.data());
  }

  void Write(std::uint64_t offset, std::span<const std::byte> data) override {
    RequireWritable();
    // Writing past the end grows the file and fills any gap with zero bytes: 3 bytes at offset 12
    // of a 10-byte file make it 15 bytes, with bytes 10 and 11 zero.
    if (node_->bytes.size() < offset + data.size()) node_->bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), reinterpret_cast<std::byte*>(node_->bytes.data()) + offset);
    touch_(*node_);
  }

  void Truncate(std::uint64_t size) override {
    RequireWritable();
    // Shrinks or grows; a larger size pads with zero bytes.
    node_->bytes.resize(size);
    touch_(*node_);
  }

  // Nothing to flush, since every write already lands in the shared Node.
  void Sync() override {}
  bool Writable() const override { return writable_; }

 private:
  void RequireWritable() const {
    if (!writable_) {
      throw Failure(err::kBadFileMode, std::string(kSource), "The file is open for reading only");
    }
  }

  std::shared_ptr<MemoryEnv::Node> node_;
  bool writable_;
  std::function<void(MemoryEnv::Node&)> touch_;
};

// Marked noreturn so callers such as NodeForWrite can treat a failed check as the end of that
// path.
[[noreturn]] void Fail(std::int32_t number, std::string description) {
  throw Failure(number, std::string(kSource), std::move(description));
}

}  // namespace

// The separator picks Windows-style or POSIX-style default names and folders.
MemoryEnv::MemoryEnv(char separator)
    : separator_(separator),
      executable_file_name_(separator == '\\' ? "316_Orlix_Config.exe" : "316_Orlix_Config"),
      service_pack_log_(separator == '\\' ? "C:\\VelmorServicePack.log"
                                          : "/var/log/VelmorServicePack.log"),
      now_(kStartOfClock) {
  program_folder_ = separator == '\\' ? "C:\\Orlix" : "/opt/orlix";
}

MemoryEnv::~MemoryEnv() = default;

// --- Paths ------------------------------------------------------------------

std::vector<std::string> MemoryEnv::Split(std::string_view path) const {
  // The first component is kept even when empty, so "/opt/x" with '/' gives ["", "opt", "x"], and
  // the empty first marks an absolute path; later empty parts are dropped, so "a//b/" gives ["a",
  // "b"].
  std::vector<std::string> components;
  if (path.empty()) return components;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(separator_, start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? end : end - start);
    if (!part.empty() || components.empty()) components.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Drive letters are one letter case: d: is D:.
  if (components[0].size() == 2 && components[0][1] == ':')
    components[0] = UpperCase(components[0]);
  return components;
}

std::string MemoryEnv::Join(const std::vector<std::string>& components, std::size_t count) const {
  // A lone empty first component is the POSIX root and joins to the separator itself; "C:" alone
  // joins to "C:" with no separator.
  if (count == 1 && components[0].empty()) return std::string(1, separator_);
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += separator_;
    path += components[i];
  }
  return path;
}

bool MemoryEnv::IsRoot(const std::string& resolved) const {
  const std::vector<std::string> components = Split(resolved);
  // A root is one component that is either empty (the separator alone) or ends in a colon (a
  // drive).
  return components.size() == 1 && (components[0].empty() || components[0].back() == ':');
}

std::string MemoryEnv::ParentOf(const std::string& resolved) const {
  const std::vector<std::string> components = Split(resolved);
  // A single component has no parent: the root, or a relative name such as "a", whose parent is
  // the empty path.
  if (components.size() <= 1) return "";
  return Join(components, components.size() - 1);
}

// Collects the last name of every file and folder whose parent is exactly folder, scanning both
// tables in full on each call.
std::vector<std::string> MemoryEnv::EntriesOf(const std::string& folder) const {
  std::vector<std::string> names;
  auto consider = [&](const std::string& path) {
    if (ParentOf(path) != folder) return;
    const std::vector<std::string> components = Split(path);
    if (!components.empty()) names.push_back(components.back());
  };
  for (const auto& [path, node] : files_) consider(path);
  for (const auto& path : folders_) consider(path);
  return names;
}

std::string MemoryEnv::ResolvePath(std::string_view path) {
  std::vector<std::string> components = Split(path);
  // The root (first component) is taken as given; every later component is
  // matched exactly first, else without regard to case.
  for (std::size_t i = 1; i < components.size(); ++i) {
    // Looks under the prefix already resolved, since earlier components are replaced in place:
    // "/OPT/Orlix" finds "opt" under "/" and then searches "/opt" for "Orlix".
    const std::vector<std::string> entries = EntriesOf(Join(components, i));
    if (std::find(entries.begin(), entries.end(), components[i]) != entries.end()) continue;
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const std::string& name) {
      return EqualsIgnoringCase(name, components[i]);
    });
    // A name with no match keeps the case it was given, so a new file is created under that
    // spelling.
    if (match != entries.end()) components[i] = *match;
  }
  return components.empty() ? std::string() : Join(components, components.size());
}

bool MemoryEnv::FolderExists(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  // The empty path, which is the parent of a bare relative name, counts as an existing folder, as
  // does any root.
  return resolved.empty() || IsRoot(resolved) || folders_.count(resolved) > 0;
}

// --- Set-up -------------------------------------------------------------------

void MemoryEnv::AddFolder(std::string_view path) {
  const std::vector<std::string> components = Split(path);
  // Adds every prefix of two or more components, so "/opt/a/b" adds "/opt", "/opt/a" and
  // "/opt/a/b"; a root is never stored, because IsRoot answers for it.
  for (std::size_t i = 2; i <= components.size(); ++i) folders_.insert(Join(components, i));
}

void MemoryEnv::PutFile(std::string_view path, std::string_view bytes, bool read_only) {
  const std::vector<std::string> components = Split(path);
  // Normalized by Split and Join but not case-matched, so the file is stored under the spelling
  // given.
  const std::string resolved =
      components.empty() ? std::string() : Join(components, components.size());
  AddFolder(ParentOf(resolved));
  // Always a fresh Node with new identity and times; any file already at that path is replaced,
  // and files open on it keep the old Node.
  auto node = NewNode(resolved);
  node->bytes = std::string(bytes);
  node->read_only = read_only;
}

void MemoryEnv::SetReadOnly(std::string_view path, bool read_only) {
  // Each of these setters ignores a path with no file.
  if (auto node = FindNode(path)) node->read_only = read_only;
}

void MemoryEnv::SetHidden(std::string_view path, bool hidden) {
  if (auto node = FindNode(path)) node->hidden = hidden;
}

void MemoryEnv::SetTimes(std::string_view path, const FileTimes& times) {
  if (auto node = FindNode(path)) node->times = times;
}

void MemoryEnv::SetLocked(std::string_view path, bool locked) {
  if (auto node = FindNode(path)) node->locked = locked;
}

std::optional<std::string> MemoryEnv::FileBytes(std::string_view path) {
  if (auto node = FindNode(path)) return node->bytes;
  return std::nullopt;
}

std::vector<std::string> MemoryEnv::FilePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, node] : files_) paths.push_back(path);
  return paths;
}

void MemoryEnv::SetExecutable(std::string name, std::string file_name) {
  executable_name_ = std::move(name);
  executable_file_name_ = std::move(file_name);
}

// --- Files ----------------------------------------------------------------------

std::shared_ptr<MemoryEnv::Node> MemoryEnv::FindNode(std::string_view path) {
  const auto it = files_.find(ResolvePath(path));
  return it == files_.end() ? nullptr : it->second;
}

long MemoryEnv::OpenFileCount(std::string_view path) {
  const auto it = files_.find(ResolvePath(path));
  // Every open MemoryFile shares the node with the table of files.
  return it == files_.end() ? 0 : it->second.use_count() - 1;
}

std::shared_ptr<MemoryEnv::Node> MemoryEnv::FindUnlockedNode(std::string_view path) {
  auto node = FindNode(path);
  // A missing file gives null without failing; only a locked one throws 70.
  if (node && node->locked) Fail(err::kPermissionDenied, "File is in use: " + std::string(path));
  return node;
}

std::shared_ptr<MemoryEnv::Node> MemoryEnv::NewNode(const std::string& resolved) {
  auto node = std::make_shared<Node>();
  // Identities only grow, so a replacement never shares its predecessor's identity while the env
  // lives.
  node->identity = next_identity_++;
  const std::int64_t now = ToFileTime(now_);
  node->times = {now, now, now};
  // Assignment replaces any Node already stored at that path.
  files_[resolved] = node;
  return node;
}

void MemoryEnv::Touch(Node& node) {
  const std::int64_t now = ToFileTime(now_);
  // Creation time is kept; only last write and last access move.
  node.times.last_write = now;
  node.times.last_access = now;
}

std::shared_ptr<MemoryEnv::Node> MemoryEnv::NodeForWrite(const std::string& resolved,
                                                         std::string_view path) {
  // Checks run in order: an empty name or a folder or root gives 75, a locked file and then a
  // read-only one give 70, and a new file whose folder is missing gives 76. It returns the
  // existing Node, or null when a new file may be created.
  if (resolved.empty()) Fail(err::kPathFileAccess, "Empty file name");
  if (folders_.count(resolved) || IsRoot(resolved)) {
    Fail(err::kPathFileAccess, "Path is a folder: " + std::string(path));
  }
  const auto it = files_.find(resolved);
  if (it != files_.end()) {
    if (it->second->locked) Fail(err::kPermissionDenied, "File is in use: " + std::string(path));
    if (it->second->read_only)
      Fail(err::kPermissionDenied, "File is read-only: " + std::string(path));
    return it->second;
  }
  if (!FolderExists(ParentOf(resolved))) {
    Fail(err::kPathNotFound, "Folder not found for: " + std::string(path));
  }
  return nullptr;
}

bool MemoryEnv::IsOrdinaryFile(std::string_view path) {
  const auto node = FindNode(path);
  return node && !node->hidden;
}

std::optional<FileStamp> MemoryEnv::Stat(std::string_view path) {
  const auto node = FindNode(path);
  if (!node) return std::nullopt;
  return FileStamp{node->bytes.size(), node->times.last_write, node->identity};
}

std::optional<std::string> MemoryEnv::ReadWholeFile(std::string_view path) {
  if (auto node = FindUnlockedNode(path)) return node->bytes;
  return std::nullopt;
}

void MemoryEnv::ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  const std::string resolved = ResolvePath(path);
  // Called only for its checks; its result is dropped because a fresh Node replaces it.
  NodeForWrite(resolved, path);
  // A new file renamed over the old one: a new identity.
  NewNode(resolved)->bytes = std::string(bytes);
}

void MemoryEnv::AppendToFile(std::string_view path, std::string_view bytes) {
  const std::string resolved = ResolvePath(path);
  auto node = NodeForWrite(resolved, path);
  // A missing file is created, so appending to a new path works like writing it.
  if (!node) node = NewNode(resolved);
  node->bytes += bytes;
  Touch(*node);
}

std::unique_ptr<File> MemoryEnv::OpenFile(std::string_view path, OpenMode mode) {
  const std::string resolved = ResolvePath(path);
  // Reading needs only an existing unlocked file, read-only allowed; read-write runs the write
  // checks but never creates, so a missing file gives 53, or 76 when its folder is missing too.
  auto node = mode == OpenMode::kRead ? FindUnlockedNode(resolved) : NodeForWrite(resolved, path);
  if (!node) Fail(err::kFileNotFound, "File not found: " + std::string(path));
  return std::make_unique<MemoryFile>(node, mode == OpenMode::kReadWrite,
                                      [this](Node& n) { Touch(n); });
}

std::unique_ptr<File> MemoryEnv::CreateFile(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  auto node = NodeForWrite(resolved, path);
  // An existing file is emptied in place and keeps its identity and creation time, unlike
  // ReplaceWholeFile.
  if (node) {
    node->bytes.clear();
    Touch(*node);
  } else {
    node = NewNode(resolved);
  }
  return std::make_unique<MemoryFile>(node, true, [this](Node& n) { Touch(n); });
}

void MemoryEnv::CopyFileReplacing(std::string_view source, std::string_view target) {
  const auto from = FindUnlockedNode(source);
  if (!from) Fail(err::kFileNotFound, "File not found: " + std::string(source));
  const std::string resolved = ResolvePath(target);
  NodeForWrite(resolved, target);
  const Node copy = *from;
  // The target's checks have already run; the copy's creation and last access take now_.
  auto node = NewNode(resolved);
  node->bytes = copy.bytes;
  // Like a Windows file copy, the copy keeps the source's last-write time.
  node->times.last_write = copy.times.last_write;
}

void MemoryEnv::RemoveFile(std::string_view path) {
  const auto it = files_.find(ResolvePath(path));
  if (it == files_.end()) Fail(err::kFileNotFound, "File not found: " + std::string(path));
  // Only read-only blocks removal; open files keep their Node after it leaves the table.
  if (it->second->read_only)
    Fail(err::kPermissionDenied, "File is read-only: " + std::string(path));
  files_.erase(it);
}

std::vector<std::string> MemoryEnv::ListFiles(std::string_view folder) {
  const std::string resolved = ResolvePath(folder);
  if (!FolderExists(resolved)) Fail(err::kPathNotFound, "Folder not found: " + std::string(folder));
  std::vector<std::string> names;
  for (const auto& [path, node] : files_) {
    // Lists files only, not subfolders, unlike EntriesOf.
    if (ParentOf(path) == resolved) names.push_back(Split(path).back());
  }
  return names;
}

std::optional<FileTimes> MemoryEnv::GetFileTimes(std::string_view path) {
  if (const auto node = FindNode(path)) return node->times;
  return std::nullopt;
}

bool MemoryEnv::SetFileTimes(std::string_view path, const FileTimes& times) {
  const auto node = FindNode(path);
  if (!node || node->read_only) return false;
  // Last access is left as it was; a missing or read-only file gives false instead of failing.
  node->times.creation = times.creation;
  node->times.last_write = times.last_write;
  return true;
}

// --- Process ------------------------------------------------------------------------

std::optional<std::string> MemoryEnv::FirstEnvironmentEntry() {
  if (environment_.empty()) return std::nullopt;
  return environment_.front();
}

std::optional<std::string> MemoryEnv::GetVariable(std::string_view name) {
  for (const std::string& entry : environment_) {
    // Matches the name exactly, case included, followed by '=': for "PATH", "PATH=/bin" gives
    // "/bin" while "PATHEXT=.x" is skipped because its next character is 'E'. The first match
    // wins.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

void MemoryEnv::ExitProcess(int status) {
  // Throws instead of ending, so a test can catch ProcessExit and read the status.
  throw ProcessExit{status};
}

// --- User interface -----------------------------------------------------------------

int MemoryEnv::MessageBox(std::string_view text, std::string_view title, int flags) {
  // Queued answers are used first in, first out, and once they run out DefaultAnswer(flags)
  // decides; each box is recorded with the answer it got.
  int answer = DefaultAnswer(flags);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  boxes_.push_back({std::string(text), std::string(title), flags, answer});
  return answer;
}

bool MemoryEnv::PollCloseRequest() {
  ++polls_;
  // Any poll clears a pending request; close_at_polls_ holds poll numbers, so {3} makes the third
  // poll return true.
  const bool pending = close_pending_ || close_at_polls_.count(polls_) > 0;
  close_pending_ = false;
  return pending;
}

}  // namespace platform
