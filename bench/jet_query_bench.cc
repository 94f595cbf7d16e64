// Speed of the database interface on the program's hot paths: one equality
// query (and an edit of its first row) per generated row against a preset
// table, and the same database opened, queried and closed once per
// generated row. Tables of
// 1,000 and 30,000 rows in a real file, so that the figures show whether
// the cost grows with the table. The first query of a table (reading its
// rows and building the lookup) and a full scan per query are measured
// beside them for comparison.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/mdb/support/jet4_builder.h"
#include "jet/engine.h"
#include "jet/query_runner.h"
#include "jet/sql_binder.h"
#include "jet/sql_parser.h"
#include "jet/table_snapshot.h"
#include "platform/env.h"

namespace {

std::string MachineType(std::uint32_t i) {
  return "M" + std::to_string(i % 10);
}
std::string VarName(std::uint32_t i) {
  return "Var_" + std::to_string(i);
}
std::uint32_t Offset(std::uint32_t i) {
  return i % 8;
}

// A preset table of `rows` rows, written to a file of its own; the path.
std::string PresetFile(std::uint32_t rows) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("jet_query_bench_" + std::to_string(rows) + ".mdb"))
                         .string();
  using mdbtest::JetType;
  const std::vector<mdbtest::BuiltColumn> columns{{"ID", JetType::kLong},
                                                  {"machine_type", JetType::kText, 100},
                                                  {"var_name", JetType::kText, 200},
                                                  {"offset_or_bitno", JetType::kLong},
                                                  {"abs_min", JetType::kDouble}};
  std::vector<std::vector<mdbtest::Cell>> cells;
  cells.reserve(rows);
  for (std::uint32_t i = 0; i < rows; ++i) {
    mdbtest::Bytes amount(8);
    const double value = i * 0.5;
    std::memcpy(amount.data(), &value, 8);
    cells.push_back({mdbtest::U32Bytes(i + 1), mdbtest::Utf16(MachineType(i)),
                     mdbtest::Utf16(VarName(i)), mdbtest::U32Bytes(Offset(i)), amount});
  }
  mdbtest::Jet4Builder builder;
  builder.AddTable("PRESET_DEFS", columns, cells);
  const mdbtest::Bytes bytes = builder.Build();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// The takeover's query for the row i: three equality terms.
std::string TakeoverQuery(std::uint32_t i) {
  return "SELECT PRESET_DEFS.ID, PRESET_DEFS.machine_type, PRESET_DEFS.var_name,"
         " PRESET_DEFS.offset_or_bitno, PRESET_DEFS.abs_min From PRESET_DEFS "
         " WHERE (((PRESET_DEFS.machine_type)=\"" +
         MachineType(i) + "\") AND ((PRESET_DEFS.var_name)=\"" + VarName(i) +
         "\")  AND ((PRESET_DEFS.offset_or_bitno)=" + std::to_string(Offset(i)) + "));";
}

// The name-form query for the row i: one equality term.
std::string VarNameQuery(std::uint32_t i) {
  return "SELECT PRESET_DEFS.* From PRESET_DEFS WHERE (((PRESET_DEFS.Var_Name)=\"" + VarName(i) +
         "\"))";
}

platform::Env& Env() {
  static std::unique_ptr<platform::Env> env = platform::MakeSystemEnv(0, nullptr);
  return *env;
}

void Check(benchmark::State& state, std::int32_t count) {
  if (count != 1) state.SkipWithError("query did not find its one row");
}

// One query per row on a database kept open.
void BM_EqualityQuery(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string path = PresetFile(rows);
  jet::Engine engine(Env());
  jet::Database db = engine.OpenDatabase(path);
  db.OpenRecordset(TakeoverQuery(0)).Close();  // the table's rows and lookup, once
  std::uint32_t i = 0;
  for (auto _ : state) {
    jet::Recordset rs = db.OpenRecordset(TakeoverQuery(i));
    Check(state, rs.RecordCount());
    rs.Close();
    i = (i + 7919) % rows;
  }
  state.SetItemsProcessed(state.iterations());
}

// Open the database, run the one-term query, close; once per row.
void BM_OpenQueryClose(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string path = PresetFile(rows);
  jet::Engine engine(Env());
  engine.OpenDatabase(path).OpenRecordset(VarNameQuery(0)).Close();
  std::uint32_t i = 0;
  for (auto _ : state) {
    jet::Database db = engine.OpenDatabase(path);
    jet::Recordset rs = db.OpenRecordset(VarNameQuery(i));
    Check(state, rs.RecordCount());
    rs.Close();
    db.Close();
    i = (i + 7919) % rows;
  }
  state.SetItemsProcessed(state.iterations());
}

// The takeover's step per previous row: query, edit the first match, update.
void BM_QueryEditUpdate(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string path = PresetFile(rows);
  jet::Engine engine(Env());
  jet::Database db = engine.OpenDatabase(path);
  db.OpenRecordset(TakeoverQuery(0)).Close();
  std::uint32_t i = 0;
  double value = 0;
  for (auto _ : state) {
    jet::Recordset rs = db.OpenRecordset(TakeoverQuery(i));
    Check(state, rs.RecordCount());
    rs.Edit();
    rs.Fields("abs_min").SetValue(value += 1);
    rs.Update();
    rs.Close();
    i = (i + 7919) % rows;
  }
  state.SetItemsProcessed(state.iterations());
}

// Opening the whole table to read its field count, as the takeover does
// once per previous row.
void BM_OpenTableFieldCount(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string path = PresetFile(rows);
  jet::Engine engine(Env());
  jet::Database db = engine.OpenDatabase(path);
  db.OpenRecordset("PRESET_DEFS").RecordCount();
  for (auto _ : state) {
    jet::Recordset rs = db.OpenRecordset("PRESET_DEFS");
    if (rs.FieldCount() != 5) state.SkipWithError("wrong field count");
    rs.Close();
  }
  state.SetItemsProcessed(state.iterations());
}

// The first query of a run: opening the file, reading the table's rows and
// building the lookup.
void BM_FirstQuery(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string path = PresetFile(rows);
  for (auto _ : state) {
    jet::Engine engine(Env());
    jet::Database db = engine.OpenDatabase(path);
    Check(state, db.OpenRecordset(TakeoverQuery(rows / 2)).RecordCount());
  }
}

// For comparison: the same query answered by walking every row.
void BM_ScanQuery(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  mdb::Database db = mdb::Database::Open(Env(), PresetFile(rows));
  mdb::Table table = db.OpenTable("PRESET_DEFS");
  jet::TableSnapshot snapshot(table);
  std::uint32_t i = 0;
  for (auto _ : state) {
    jet::sql::BoundQuery query =
        jet::sql::Bind(jet::sql::ParseSelect(TakeoverQuery(i)), table.definition().columns);
    if (jet::RunQueryByScan(query, snapshot).size() != 1) state.SkipWithError("no row");
    i = (i + 7919) % rows;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EqualityQuery)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenQueryClose)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryEditUpdate)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTableFieldCount)
    ->Arg(1000)
    ->Arg(30000)
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstQuery)->Arg(1000)->Arg(30000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanQuery)->Arg(1000)->Arg(30000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
