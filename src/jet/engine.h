#pragma once
// The database engine object (DBEngine): one per run, created at the first
// database access. It opens databases and keeps each file's parsed pages and
// catalog while the file's size, time and identity are unchanged, so that
// opening the same database again is cheap.

#include <functional>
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

  // Transactions of the default workspace (Workspaces(0).BeginTrans, ...),
  // over every database the engine has open or opens inside one: changes
  // reach each file together at the outermost CommitTrans, or not at all.
  // They nest five deep (3003 beyond); CommitTrans or Rollback with none
  // open fails with 3034. Files released or an engine destroyed inside a
  // transaction roll it back.
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  int TransactionDepth() const { return depth_; }
  // Commits every open transaction, for a program about to end; a commit
  // that fails leaves its file as it was and is not reported.
  void CommitOpenTransactions() noexcept;

  // Forgets the kept state (and the open file handles) of every file; open
  // databases keep theirs. For a caller about to replace a file on a system
  // that refuses to replace an open file. Commit a transaction first: its
  // changes go with the released files.
  void ReleaseFiles();

 private:
  struct CachedFile;
  void RequireTransaction(std::string_view what) const;
  platform::Env& env_;
  std::map<std::string, std::shared_ptr<CachedFile>, std::less<>> files_;
  int depth_ = 0;
};

}  // namespace jet
