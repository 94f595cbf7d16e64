// Changing the design of a filled table, in a new Jet 4 database held in
// memory: adding a column and deleting one (every row laid out again),
// making an index from the rows and deleting it. A scale series shows
// whether the cost per row stays flat; compare with mdb_table_rebuild_bench
// (deleting the table and filling it anew).

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "mdb/database.h"
#include "platform/memory_env.h"

namespace {

mdb::TableDesign PresetLikeTable() {
  mdb::TableDesign design;
  design.name = "PRESET_DEFS";
  design.columns = {{.name = "ID", .type = mdb::ColumnType::kLong},
                    {.name = "machine_type", .type = mdb::ColumnType::kText, .size = 50},
                    {.name = "var_name", .type = mdb::ColumnType::kText, .size = 255},
                    {.name = "part", .type = mdb::ColumnType::kInteger},
                    {.name = "abs_min", .type = mdb::ColumnType::kDouble},
                    {.name = "abs_max", .type = mdb::ColumnType::kDouble},
                    {.name = "text", .type = mdb::ColumnType::kMemo}};
  design.indexes = {{.name = "PrimaryKey", .columns = {{"ID", true}}, .primary = true},
                    {.name = "Part", .columns = {{"part", true}}}};
  return design;
}

mdb::Row PresetRow(std::int32_t id) {
  return {id,
          mdb::Text{"Machine" + std::to_string(id % 10)},
          mdb::Text{"PLC.Presets.Axis" + std::to_string(id % 97) + ".Limit" + std::to_string(id)},
          std::int16_t(1 + id % 50),
          -100.0 * id,
          100.0 * id,
          mdb::Memo{"limit value of axis " + std::to_string(id)}};
}

struct Fixture {
  explicit Fixture(std::int32_t rows) {
    mdb::Database db = mdb::Database::Create(env, "/bench.mdb", mdb::JetVersion::kJet4);
    db.CreateTable(PresetLikeTable());
    mdb::Table table = db.OpenTable("PRESET_DEFS");
    for (std::int32_t i = 1; i <= rows; ++i) table.Insert(PresetRow(i));
    bytes = *env.FileBytes("/bench.mdb");
  }
  platform::MemoryEnv env;
  std::string bytes;
};

// Times `change` on a fresh copy of the filled table.
void Measure(benchmark::State& state, const std::function<void(mdb::Database&)>& change) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  Fixture fixture(rows);
  for (auto _ : state) {
    state.PauseTiming();
    fixture.env.PutFile("/bench.mdb", fixture.bytes);
    mdb::Database db = mdb::Database::Open(fixture.env, "/bench.mdb", mdb::Access::kReadWrite);
    state.ResumeTiming();
    change(db);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_AddColumn(benchmark::State& state) {
  Measure(state, [](mdb::Database& db) {
    db.AddColumn("PRESET_DEFS", {.name = "isBitArray", .type = mdb::ColumnType::kBoolean});
  });
}
BENCHMARK(BM_AddColumn)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_DeleteColumn(benchmark::State& state) {
  Measure(state, [](mdb::Database& db) { db.DeleteColumn("PRESET_DEFS", "text"); });
}
BENCHMARK(BM_DeleteColumn)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_CreateIndex(benchmark::State& state) {
  Measure(state, [](mdb::Database& db) {
    db.CreateIndex("PRESET_DEFS",
                   {.name = "VarName", .columns = {{"var_name", true}}, .unique = true});
  });
}
BENCHMARK(BM_CreateIndex)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_DeleteIndex(benchmark::State& state) {
  Measure(state, [](mdb::Database& db) { db.DeleteIndex("PRESET_DEFS", "Part"); });
}
BENCHMARK(BM_DeleteIndex)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
