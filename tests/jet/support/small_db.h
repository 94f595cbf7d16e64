#pragma once
// Small databases for the interface tests: a new database file in a
// MemoryEnv, tables made and filled through the storage engine (not through
// the interface under test), and the stored rows read back the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/engine.h"
#include "mdb/database.h"
#include "mdb/table/table_design.h"
#include "platform/memory_env.h"
#include "support/column_design.h"

namespace jettest {

inline mdb::Value Text(const char* s) {
  return mdb::Text{s};
}
inline mdb::Value Long(std::int32_t v) {
  return v;
}

struct SmallDb {
  static constexpr const char* kPath = "/data/small.mdb";

  explicit SmallDb(mdb::JetVersion version = mdb::JetVersion::kJet4) {
    env.AddFolder("/data");
    mdb::Database::Create(env, kPath, version);
  }

  // Creates a table and stores the rows in order.
  void AddTable(const mdb::TableDesign& design, const std::vector<mdb::Row>& rows = {}) {
    Touch();
    mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
    db.CreateTable(design);
    mdb::Table table = db.OpenTable(design.name);
    for (const mdb::Row& row : rows) table.Insert(row);
  }

  // The rows as the file holds them, in stored order.
  std::vector<mdb::Row> Stored(const std::string& table) {
    mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kRead);
    return db.OpenTable(table).ReadAll();
  }

  // Moves the clock on, so that a change made outside the engine shows in
  // the file's time.
  void Touch() { env.AdvanceClock(std::chrono::seconds(2)); }

  platform::MemoryEnv env;
};

using testsupport::Column;

}  // namespace jettest
