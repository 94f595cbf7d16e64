#include "jet/engine.h"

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

Database Engine::OpenDatabase(std::string_view path) {
  std::optional<platform::FileStamp> stamp =
      AsDao(dao_source::kEngine, [&] { return env_.Stat(path); });
  if (!stamp || !AsDao(dao_source::kEngine, [&] { return env_.IsOrdinaryFile(path); })) {
    ThrowDao(platform::err::kCouldNotFindFile, dao_source::kEngine,
             "Could not find the database file '" + std::string(path) + "'.");
  }
  std::shared_ptr<CachedFile>& cached = files_[std::string(path)];
  if (!cached || cached->state->stamp() != *stamp) {
    auto state = std::make_shared<FileState>(env_, std::string(path), *stamp);
    cached = std::make_shared<CachedFile>(CachedFile{std::move(state)});
  }
  return Database(std::make_shared<Connection>(cached->state));
}

void Engine::ReleaseFiles() {
  files_.clear();
}

}  // namespace jet
