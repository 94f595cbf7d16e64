#pragma once
// One open database (what OpenDatabase returns): the file's shared state,
// until Close. Recordsets and table definitions keep the connection they
// came from; once it is closed they fail with 3420.

#include <memory>
#include <string>
#include <string_view>

#include "jet/file_state.h"

namespace jet {

class Connection {
 public:
  explicit Connection(std::shared_ptr<FileState> file)
      : path_(file->path()), file_(std::move(file)) {}

  // The file's state; 3420 after Close.
  FileState& file(std::string_view source) const;
  const std::string& name() const { return path_; }
  // Lets go of the file's state at once: the OS handle closes with the last
  // holder (the engine keeps one until ReleaseFiles).
  void Close() { file_.reset(); }
  bool closed() const { return file_ == nullptr; }

 private:
  std::string path_;
  std::shared_ptr<FileState> file_;
};

}  // namespace jet
