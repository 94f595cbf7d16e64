#include "sample_project/sample_project.h"

#include <array>
#include <string_view>

#include "mdb/database.h"
#include "mdb/table_spec.h"

namespace sample_project {
namespace {

namespace fs = std::filesystem;
using mdb::ColumnType;

constexpr char kOcxName[] = "316_Orlix";

std::string Ini(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string MachineName(int m) {
  return "Line" + std::to_string(m);
}

void WriteConfigurationIni(platform::Env& env, const fs::path& root, const Options& options) {
  std::string text = Ini({"[Common]", "SaveAndRestore=" + (root / "SaveAndRestore").string()});
  // Integrated mode knows at most five machines.
  for (int m = 1; m <= std::min(options.machines, 5); ++m) {
    text += Ini({"NameM" + std::to_string(m) + "=" + MachineName(m)});
  }
  env.ReplaceWholeFile((root / "parameter" / "kv9configuration.ini").string(), text);
}

void WriteProgramIni(platform::Env& env, const fs::path& root, const Options& options) {
  std::string text =
      Ini({"[Project]", "NumberOfMachines=" + std::to_string(options.machines), "VWStudio=False"});
  for (int m = 1; m <= options.machines; ++m) {
    text += Ini({"[Machine" + std::to_string(m) + "]", "MachineName=" + MachineName(m)});
  }
  env.ReplaceWholeFile((root / "parameter" / "Program.ini").string(), text);
}

void WriteCfg(platform::Env& env, const fs::path& unit, const Options& options) {
  std::string text = Ini({"[Project]", "ValidMachines=ALL"});
  for (int m = 1; m <= options.machines; ++m) {
    text += Ini({"ForMachine" + std::to_string(m) + "=True"});
  }
  if (!options.additional_fields.empty()) {
    std::string list;
    for (const std::string& field : options.additional_fields) {
      list += (list.empty() ? "" : ",") + field;
    }
    text += Ini({"DataBaseAdditionalFields=" + list});
  }
  env.ReplaceWholeFile((unit / (std::string(kOcxName) + ".cfg")).string(), text);
}

mdb::ColumnSpec Column(std::string name, ColumnType type, std::uint16_t size = 0) {
  mdb::ColumnSpec column;
  column.name = std::move(name);
  column.type = type;
  column.size = size;
  return column;
}

// One pattern per part and name form: VisiWin 32 joins with underscores,
// VisiWin Studio with dots.
void WriteSourceDefs(mdb::Database& db) {
  db.CreateTable({"Source_DEFS",
                  {Column("System", ColumnType::kText, 20), Column("Part", ColumnType::kInteger),
                   Column("Var_Name", ColumnType::kText, 100)},
                  {}});
  mdb::Table table = db.OpenTable("Source_DEFS");
  const std::array<std::array<std::string_view, 2>, 3> patterns{{
      {"###machine_###Var_Name", "###machine.###Var_Name"},
      {"###machine_Glue_###Var_Name", "###machine.Glue.###Var_Name"},
      {"###machine_Nozzle_###Var_Name", "###machine.Nozzle.###Var_Name"},
  }};
  for (std::size_t part = 0; part < patterns.size(); ++part) {
    const auto number = static_cast<std::int16_t>(part + 1);
    table.Insert({mdb::Text{"VisiWin32"}, number, mdb::Text{std::string(patterns[part][0])}});
    table.Insert({mdb::Text{"VisiWinStudio"}, number, mdb::Text{std::string(patterns[part][1])}});
  }
}

struct TemplateRow {
  std::string_view var_name;
  std::int16_t part;
  std::int16_t type;
  std::int32_t category;
  bool is_bit_array;
  std::string_view text;
  std::string_view page;
  float abs_min, abs_max;
  double min, max;
  std::string_view unit;
};

constexpr std::array<TemplateRow, 12> kDozen{{
    {"Temp_Zone1", 2, 4, 1, false, "Glue temperature zone 1 of ###machine", "Temperatures", 0, 250,
     150, 180, "degC"},
    {"Temp_Zone2", 2, 4, 1, false, "Glue temperature zone 2 of ###machine", "Temperatures", 0, 250,
     150, 180, "degC"},
    {"Temp_Hose", 2, 4, 1, false, "Hose temperature of ###machine", "Temperatures", 0, 250, 140,
     175, "degC"},
    {"Pressure", 2, 5, 2, false, "Glue pressure of ###machine", "Pressure", 0, 80, 20, 45, "bar"},
    {"Open_Time", 3, 4, 3, false, "Nozzle opening time", "Nozzles", 0, 500, 10, 60, "ms"},
    {"Close_Time", 3, 4, 3, false, "Nozzle closing time", "Nozzles", 0, 500, 10, 60, "ms"},
    {"Bead_Length", 3, 5, 3, false, "Bead length on ###machine", "Nozzles", 0, 1000, 50, 400,
     "mm"},
    {"Nozzle_Mask", 3, 2, 3, true, "Active nozzles (bit per nozzle)", "Nozzles", 0, 65535, 0,
     65535, ""},
    {"Speed", 1, 5, 4, false, "Line speed of ###machine", "Line", 0, 300, 20, 250, "m/min"},
    {"Delay", 1, 4, 4, false, "Start delay after product sensor", "Line", 0, 9999, 0, 200, "mm"},
    {"Tank_Level", 1, 4, 5, false, "Tank level warning of ###machine", "Tank", 0, 100, 15, 95,
     "%"},
    {"Alarm_Mask", 1, 2, 5, true, "Alarms enabled (bit per alarm)", "Tank", 0, 65535, 0, 65535,
     ""},
}};

std::vector<mdb::ColumnSpec> PresetColumns(const Options& options) {
  std::vector<mdb::ColumnSpec> columns = {
      Column("ID", ColumnType::kLong),
      Column("machine_type", ColumnType::kText, 50),
      Column("type", ColumnType::kInteger),
      Column("part", ColumnType::kInteger),
      Column("var_name", ColumnType::kText, 100),
      Column("category_id", ColumnType::kLong),
      Column("isBitArray", ColumnType::kBoolean),
      Column("offset_or_bitno", ColumnType::kLong),
      Column("text", ColumnType::kMemo),
      Column("page_name", ColumnType::kText, 50),
      Column("abs_min", ColumnType::kSingle),
      Column("abs_max", ColumnType::kSingle),
      Column("min", ColumnType::kDouble),
      Column("max", ColumnType::kDouble),
      Column("pass", ColumnType::kInteger),
  };
  for (const std::string& field : options.additional_fields) {
    columns.push_back(Column(field, ColumnType::kText, 20));
  }
  for (auto& column : columns) column.allow_zero_length = true;
  return columns;
}

// Template row i (from 0): the dozen first, then numbered parameters.
mdb::Row TemplateRowValues(const Options& options, int i) {
  const TemplateRow numbered{"", static_cast<std::int16_t>(1 + i % 3), 4, 6, false,
                             "Parameter of ###machine", "Parameters", 0, 1000, 0, 1000, "unit"};
  const TemplateRow& row = i < static_cast<int>(kDozen.size()) ? kDozen[static_cast<std::size_t>(i)]
                                                               : numbered;
  const std::string var_name =
      row.var_name.empty() ? "Param_" + std::to_string(i + 1) : std::string(row.var_name);
  mdb::Row values = {
      std::int32_t{i + 1},
      mdb::Text{"Glue unit ###machine"},
      row.type,
      row.part,
      mdb::Text{var_name},
      row.category,
      row.is_bit_array,
      std::int32_t{i * 2},
      mdb::Memo{std::string(row.text)},
      mdb::Text{std::string(row.page)},
      row.abs_min,
      row.abs_max,
      row.min,
      row.max,
      std::int16_t{static_cast<std::int16_t>(1 + i % 3)},
  };
  for (std::size_t f = 0; f < options.additional_fields.size(); ++f) {
    values.push_back(f == 0 ? mdb::Value(mdb::Text{std::string(row.unit)}) : mdb::Value(mdb::Null{}));
  }
  return values;
}

void WriteSourcePresetDefs(mdb::Database& db, const Options& options) {
  db.CreateTable({"Source_PRESET_DEFS", PresetColumns(options), {}});
  mdb::Table table = db.OpenTable("Source_PRESET_DEFS");
  for (int i = 0; i < options.template_rows; ++i) table.Insert(TemplateRowValues(options, i));
}

void RemoveIfPresent(platform::Env& env, const fs::path& path) {
  if (env.Stat(path.string())) env.RemoveFile(path.string());
}

}  // namespace

void WriteSampleProject(platform::Env& env, const fs::path& root, const Options& options) {
  const fs::path unit = root / kOcxName;
  for (const fs::path& folder : {root / "Bin", root / "parameter", unit, root / "SaveAndRestore"}) {
    fs::create_directories(folder);
  }
  WriteConfigurationIni(env, root, options);
  WriteProgramIni(env, root, options);
  WriteCfg(env, unit, options);

  const fs::path source = unit / (std::string(kOcxName) + "_Source.mdb");
  RemoveIfPresent(env, source);
  RemoveIfPresent(env, unit / (std::string(kOcxName) + ".mdb"));
  mdb::Database db = mdb::Database::Create(env, source.string(), mdb::JetVersion::kJet4);
  WriteSourceDefs(db);
  WriteSourcePresetDefs(db, options);
}

}  // namespace sample_project
