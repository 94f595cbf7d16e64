/*
 * Opens a database file read-only through the Env, reporting any failure to open as
 * kCouldNotFindFile naming the path.
 */
#include "open_for_reading.h"

#include "mdb/base/errors.h"
#include "mdb/pager/rollback_journal.h"

namespace mdbtool {

std::unique_ptr<platform::File> OpenForReading(platform::Env& env, const std::string& path) {
  try {
    return env.OpenFile(path, platform::OpenMode::kRead);
  } catch (const platform::Failure&) {
    throw platform::Failure(platform::err::kCouldNotFindFile, "mdbtool",
                            "Could not find file '" + path + "'.");
  }
}

mdb::Database OpenDatabaseForReading(platform::Env& env, const std::string& path) {
  std::unique_ptr<platform::File> file = OpenForReading(env, path);
  // RecoverFromJournal, given the journal path derived from the database path, runs on the file
  // before Open reads it.
  mdb::Database::RecoverFromJournal(env, mdb::JournalPathFor(path), *file, path);
  return mdb::Database::Open(std::move(file), path);
}

}  // namespace mdbtool
