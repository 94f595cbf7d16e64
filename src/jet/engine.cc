#include "jet/engine.h"

#include <exception>

#include "jet/connection.h"
#include "jet/dao_types.h"
#include "jet/errors.h"
#include "jet/file_state.h"

namespace jet {

// The state kept for a path: replaced when the file's stamp changes.
struct Engine::CachedFile {
  std::shared_ptr<FileState> state;
};

Engine::Engine(platform::Env& env) : env_(env) {}
Engine::~Engine() = default;

// A file kept from before with the same stamp is the same ordinary file:
// only a new or changed one is asked again whether it is one.
Database Engine::OpenDatabase(std::string_view path) {
  std::optional<platform::FileStamp> stamp =
      AsDao(dao_source::kEngine, [&] { return env_.Stat(path); });
  auto found = stamp ? files_.find(path) : files_.end();
  const bool known = found != files_.end() && found->second->state->stamp() == *stamp;
  if (!stamp ||
      (!known && !AsDao(dao_source::kEngine, [&] { return env_.IsOrdinaryFile(path); }))) {
    ThrowDao(platform::err::kCouldNotFindFile, dao_source::kEngine,
             "Could not find the database file '" + std::string(path) + "'.");
  }
  if (known) return Database(std::make_shared<Connection>(found->second->state));
  std::shared_ptr<CachedFile>& cached = files_[std::string(path)];
  if (!cached || cached->state->stamp() != *stamp) {
    auto state = std::make_shared<FileState>(env_, std::string(path), *stamp);
    for (int level = 0; level < depth_; ++level) state->BeginTransaction();
    cached = std::make_shared<CachedFile>(CachedFile{std::move(state)});
  }
  return Database(std::make_shared<Connection>(cached->state));
}

void Engine::ReleaseFiles() {
  files_.clear();
}

void Engine::BeginTrans() {
  if (depth_ >= mdb::Pager::kMaxTransactionDepth) {
    ThrowDao(platform::err::kTooManyTransactions, dao_source::kWorkspace,
             "Could not start the transaction: " +
                 std::to_string(mdb::Pager::kMaxTransactionDepth) + " are already nested.");
  }
  for (auto& [path, cached] : files_) cached->state->BeginTransaction();
  ++depth_;
}

void Engine::CommitTrans() {
  RequireTransaction("commit");
  --depth_;
  // Every file is committed; the first failure is reported after all.
  std::exception_ptr first_failure;
  for (auto& [path, cached] : files_) {
    try {
      cached->state->CommitTransaction();
    } catch (const platform::Failure&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
}

void Engine::Rollback() {
  RequireTransaction("roll back");
  --depth_;
  for (auto& [path, cached] : files_) cached->state->RollbackTransaction();
}

void Engine::CommitOpenTransactions() noexcept {
  while (depth_ > 0) {
    try {
      CommitTrans();
    } catch (...) {
      // The file keeps its content from before the transaction.
    }
  }
}

void Engine::RequireTransaction(std::string_view what) const {
  if (depth_ == 0) {
    ThrowDao(platform::err::kNoTransaction, dao_source::kWorkspace,
             "There is no transaction to " + std::string(what) + ": BeginTrans was not called.");
  }
}

}  // namespace jet
