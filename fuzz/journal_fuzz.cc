// libFuzzer target: any byte string as the rollback journal of a small
// database. Reading it must end in "apply" or "do not apply", never a crash
// or out-of-bounds read; a journal that is applied leaves a file of the
// size it recorded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "mdb/pager/rollback_journal.h"
#include "platform/memory_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::MemoryEnv env;
  env.PutFile("/db.mdb", std::string(8 * 4096, '\x11'));
  env.PutFile("/db.mdb-journal", std::string(reinterpret_cast<const char*>(data), size));
  try {
    auto database = env.OpenFile("/db.mdb", platform::OpenMode::kReadWrite);
    if (auto hot = mdb::ReadHotJournal(env, "/db.mdb-journal", *database)) {
      mdb::ApplyJournal(*hot, *database);
      if (database->Size() != hot->content.database_size) __builtin_trap();
    }
  } catch (const platform::Failure&) {
  }
  return 0;
}
