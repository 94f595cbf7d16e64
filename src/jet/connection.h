#pragma once
// One open database (what OpenDatabase returns): the file's shared state,
// until Close. Recordsets and table definitions keep the connection they
// came from; once it is closed they fail with 3420.

#include <memory>
#include <string_view>

#include "jet/file_state.h"

namespace jet {

class Connection {
 public:
  explicit Connection(std::shared_ptr<FileState> file) : file_(std::move(file)) {}

  // The file's state; 3420 after Close.
  FileState& file(std::string_view source) const;
  const std::string& name() const { return file_->path(); }
  void Close() { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  std::shared_ptr<FileState> file_;
  bool closed_ = false;
};

}  // namespace jet
