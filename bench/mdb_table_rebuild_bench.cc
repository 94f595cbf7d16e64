// Rebuilding a table, the program's main database change: deleting a table of
// 30,000 rows (its pages go back to the free pages) and creating it anew and
// filling it with 30,000 rows (on the freed pages), in a new Jet 4 database
// held in memory, with and without an index. A scale series of the refill
// shows whether the cost per row stays flat.

#include <benchmark/benchmark.h>

#include <string>

#include "mdb/database.h"
#include "platform/memory_env.h"

namespace {

mdb::TableDesign PresetLikeTable(bool indexed) {
  mdb::TableDesign design;
  design.name = "PRESET_DEFS";
  design.columns = {{.name = "ID", .type = mdb::ColumnType::kLong},
                    {.name = "machine_type", .type = mdb::ColumnType::kText, .size = 50},
                    {.name = "var_name", .type = mdb::ColumnType::kText, .size = 255},
                    {.name = "part", .type = mdb::ColumnType::kInteger},
                    {.name = "abs_min", .type = mdb::ColumnType::kDouble},
                    {.name = "abs_max", .type = mdb::ColumnType::kDouble},
                    {.name = "isBitArray", .type = mdb::ColumnType::kBoolean},
                    {.name = "text", .type = mdb::ColumnType::kMemo}};
  if (indexed) {
    design.indexes = {{.name = "PrimaryKey", .columns = {{"ID", true}}, .primary = true}};
  }
  return design;
}

mdb::Row PresetRow(std::int32_t id) {
  return {id,
          mdb::Text{"Machine" + std::to_string(id % 10)},
          mdb::Text{"PLC.Presets.Axis" + std::to_string(id % 97) + ".Limit" + std::to_string(id)},
          std::int16_t(1 + id % 50),
          -100.0 * id,
          100.0 * id,
          id % 2 == 0,
          mdb::Memo{"limit value of axis " + std::to_string(id)}};
}

void Fill(mdb::Database& db, std::int32_t rows) {
  mdb::Table table = db.OpenTable("PRESET_DEFS");
  for (std::int32_t i = 1; i <= rows; ++i) table.Insert(PresetRow(i));
}

// A database with the filled table, made once per benchmark.
struct Fixture {
  explicit Fixture(bool indexed, std::int32_t rows) : indexed(indexed) {
    mdb::Database db = mdb::Database::Create(env, "/bench.mdb", mdb::JetVersion::kJet4);
    db.CreateTable(PresetLikeTable(indexed));
    Fill(db, rows);
    bytes = *env.FileBytes("/bench.mdb");
  }
  bool indexed;
  platform::MemoryEnv env;
  std::string bytes;
};

void BM_DeleteTable(benchmark::State& state) {
  Fixture fixture(state.range(0) != 0, 30000);
  for (auto _ : state) {
    state.PauseTiming();
    fixture.env.PutFile("/bench.mdb", fixture.bytes);
    mdb::Database db = mdb::Database::Open(fixture.env, "/bench.mdb", mdb::Access::kReadWrite);
    state.ResumeTiming();
    db.DeleteTable("PRESET_DEFS");
  }
}
BENCHMARK(BM_DeleteTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DeleteAndRefill(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(state.range(1));
  Fixture fixture(state.range(0) != 0, rows);
  for (auto _ : state) {
    state.PauseTiming();
    fixture.env.PutFile("/bench.mdb", fixture.bytes);
    mdb::Database db = mdb::Database::Open(fixture.env, "/bench.mdb", mdb::Access::kReadWrite);
    state.ResumeTiming();
    db.DeleteTable("PRESET_DEFS");
    db.CreateTable(PresetLikeTable(fixture.indexed));
    Fill(db, rows);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DeleteAndRefill)
    ->ArgsProduct({{0, 1}, {3750, 7500, 15000, 30000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
