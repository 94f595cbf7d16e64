#pragma once
// The database engine object (DBEngine): one per run, created at the first
// database access. It opens databases and keeps each file's parsed pages and
// catalog while the file's size, time and identity are unchanged, so that
// opening the same database again is cheap.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "jet/database.h"
#include "platform/env.h"

namespace jet {

class Engine {
 public:
  explicit Engine(platform::Env& env);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // OpenDatabase(path): shared and writable; a read-only file opens for
  // reading and changes then fail (3027). 3024 when there is no file, 3343
  // when it is not a database.
  Database OpenDatabase(std::string_view path);

  platform::Env& env() { return env_; }

  // Forgets the kept state (and the open file handles) of every file; open
  // databases keep theirs. For a caller about to replace a file on a system
  // that refuses to replace an open file.
  void ReleaseFiles();

 private:
  struct CachedFile;
  platform::Env& env_;
  std::map<std::string, std::shared_ptr<CachedFile>> files_;
};

}  // namespace jet
