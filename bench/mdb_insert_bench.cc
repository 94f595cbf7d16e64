// Rows added per second by Table::Insert (each insert one committed write)
// to a 20-column table of mixed types, with and without an index. The table
// is the Access sample's MSP_PROJECTS cut down to its first 20 columns
// through the definition writer (no CreateTable is used), its one row
// deleted first; the file lives in memory.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/table/table_definition_writer.h"
#include "platform/memory_env.h"

namespace {

constexpr const char* kPath = "/bench.mdb";
constexpr std::size_t kColumns = 20;

// Reads the whole sample into a string. A file that cannot be opened gives an empty string, which
// Insert treats as not found.
std::string SampleBytes() {
  std::ifstream in(std::string(ORLIX_SHARED_DIR) + "/testdata/access/test2V2000.mdb",
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps the first 20 columns and, when asked, the index on PROJ_ID alone.
void CutDownTable(mdb::Database& db, bool with_index) {
  // Row pointers are gathered during Scan and deleted only after it returns, so the table is not
  // changed while Scan walks it.
  mdb::Table table = db.OpenTable("MSP_PROJECTS");
  for (const auto& at : [&] {
         std::vector<mdb::RowPointer> rows;
         table.Scan([&](mdb::RowPointer p, mdb::Row&&) { rows.push_back(p); });
         return rows;
       }())
    table.Delete(at);
  mdb::TableDefinition def = table.definition();
  // Drops every column past the first 20.
  def.columns.resize(kColumns);
  std::vector<mdb::PhysicalIndex> physical;
  std::vector<mdb::LogicalIndex> logical;
  // Only I_MSP_PROJECTS is kept, and only when with_index is set. Its physical index becomes the
  // sole entry, so the logical index is renumbered to 0. For example, if it pointed at physical 2,
  // that entry is copied to slot 0 and index.physical becomes 0.
  for (mdb::LogicalIndex index : def.logical_indexes) {
    if (!with_index || index.name != "I_MSP_PROJECTS") continue;
    physical.push_back(def.physical_indexes[index.physical]);
    index.physical = 0;
    logical.push_back(index);
  }
  def.physical_indexes = physical;
  def.logical_indexes = logical;
  // Removes the long value maps of the dropped columns, those numbered 20 or more.
  std::erase_if(def.long_value_maps,
                [](const mdb::LongValueMaps& m) { return m.column_number >= kColumns; });
  // The cut-down definition is written inside a write scope that is committed before the table is
  // reopened.
  mdb::WriteScope scope(db.pager());
  mdb::WriteTableDefinition(db.pager(), def);
  scope.Commit();
}

// Builds one value per column in definition order. PROJ_ID gets the id and other Long columns get
// id % 1000, so id 1234 gives 234. Dates are 40000 + id % 365, so id 400 gives 40035. Unlisted
// types get Null.
mdb::Row MakeRow(const mdb::Table& table, std::int32_t id) {
  mdb::Row row;
  for (const mdb::ColumnDefinition& c : table.definition().columns) {
    switch (c.type) {
      case mdb::ColumnType::kLong:
        row.push_back(c.name == "PROJ_ID" ? id : std::int32_t{id % 1000});
        break;
      case mdb::ColumnType::kInteger:
        row.push_back(std::int16_t{7});
        break;
      case mdb::ColumnType::kBoolean:
        row.push_back(id % 2 == 0);
        break;
      case mdb::ColumnType::kDouble:
        row.push_back(id * 0.5);
        break;
      case mdb::ColumnType::kDateTime:
        row.push_back(mdb::Date{40000.0 + id % 365});
        break;
      case mdb::ColumnType::kText:
        row.push_back(mdb::Text{"text " + std::to_string(id)});
        break;
      case mdb::ColumnType::kMemo:
        row.push_back(mdb::Memo{"memo " + std::to_string(id)});
        break;
      default:
        row.push_back(mdb::Null{});
    }
  }
  return row;
}

void Insert(benchmark::State& state, bool with_index) {
  const std::string bytes = SampleBytes();
  if (bytes.empty()) {
    state.SkipWithError("test database not found");
    return;
  }
  platform::MemoryEnv env;
  env.PutFile(kPath, bytes);
  mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
  CutDownTable(db, with_index);
  mdb::Table table = db.OpenTable("MSP_PROJECTS");
  if (table.definition().columns.size() != kColumns) {
    state.SkipWithError("the table was not cut down");
    return;
  }
  std::int32_t id = 0;
  // Ids start at 1. MakeRow runs inside the timed loop, so building each row is timed along with
  // the insert.
  for (auto _ : state) table.Insert(MakeRow(table, ++id));
  state.SetItemsProcessed(state.iterations());
  // kIsRate divides the iteration count by the elapsed time, giving rows per second.
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Reports how many physical indexes remain, so the two variants can be told apart in the output.
  state.counters["indexes"] = static_cast<double>(table.definition().physical_indexes.size());
}

void BM_Insert20Columns(benchmark::State& state) {
  Insert(state, false);
}
void BM_Insert20ColumnsIndexed(benchmark::State& state) {
  Insert(state, true);
}

BENCHMARK(BM_Insert20Columns)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_Insert20ColumnsIndexed)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
