/*
 * Builds the content of the sample source database: six Source_DEFS patterns, the
 * Source_PRESET_DEFS columns and the template rows. Rows carry their values in the column order of
 * SamplePresetColumns, fifteen fixed values then one per additional field, so a change to one list
 * needs the same change in the other. The first twelve rows come from kDozen, and later ones from
 * a generic numbered parameter.
 */
#include "sample_project/sample_template.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace sample_project {
namespace {

using mdb::ColumnType;

// Unlike the helper in template_database.cc, this one sets allow_zero_length on every preset
// column.
mdb::ColumnDesign Column(std::string name, ColumnType type, std::uint16_t size = 0) {
  mdb::ColumnDesign column;
  column.name = std::move(name);
  column.type = type;
  column.size = size;
  column.allow_zero_length = true;
  return column;
}

// One hand-written template row. Its field types are those of the matching columns: int16 for
// Integer, int32 for Long, float for Single and double for Double.
struct HandWritten {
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

constexpr std::array<HandWritten, 12> kDozen{{
    {"Temp_Zone1", 2, 4, 1, false, "Glue temperature zone 1 of ###machine", "Temperatures", 0, 250,
     150, 180, "degC"},
    {"Temp_Zone2", 2, 4, 1, false, "Glue temperature zone 2 of ###machine", "Temperatures", 0, 250,
     150, 180, "degC"},
    {"Temp_Hose", 2, 4, 1, false, "Hose temperature of ###machine", "Temperatures", 0, 250, 140,
     175, "degC"},
    {"Pressure", 2, 5, 2, false, "Glue pressure of ###machine", "Pressure", 0, 80, 20, 45.5, "bar"},
    {"Open_Time", 3, 4, 3, false, "Nozzle opening time", "Nozzles", 0, 500, 10, 60, "ms"},
    {"Close_Time", 3, 4, 3, false, "Nozzle closing time", "Nozzles", 0, 500, 10, 60, "ms"},
    {"Bead_Length", 3, 5, 3, false, "Bead length on ###machine", "Nozzles", 0, 1000, 50, 400, "mm"},
    {"Nozzle_Mask", 3, 2, 3, true, "Active nozzles (bit per nozzle)", "Nozzles", 0, 65535, 0, 65535,
     "bits"},
    {"Speed", 1, 5, 4, false, "Line speed of ###machine", "Line", 0, 300, 20, 250, "m/min"},
    {"Delay", 1, 4, 4, false, "Start delay after product sensor", "Line", 0, 9999, 0, 200, "mm"},
    {"Tank_Level", 1, 4, 5, false, "Tank level warning of ###machine", "Tank", 0, 100, 15, 95, "%"},
    {"Alarm_Mask", 1, 2, 5, true, "Alarms enabled (bit per alarm)", "Tank", 0, 65535, 0, 65535,
     "bits"},
}};

mdb::Row TemplateRow(int i, const std::vector<std::string>& additional_fields) {
  // Used for rows from index 12 on; part cycles through 1, 2, 3 by i % 3. Example: i = 12 gives
  // part 1 and var_name Param_13.
  const HandWritten numbered{"",
                             static_cast<std::int16_t>(1 + i % 3),
                             4,
                             6,
                             false,
                             "Parameter of ###machine",
                             "Parameters",
                             0,
                             1000,
                             0,
                             1000,
                             "unit"};
  const bool hand_written = i < static_cast<int>(kDozen.size());
  const HandWritten& row = hand_written ? kDozen[static_cast<std::size_t>(i)] : numbered;
  const std::string var_name =
      hand_written ? std::string(row.var_name) : "Param_" + std::to_string(i + 1);
  // In SamplePresetColumns order. ID is i + 1, offset_or_bitno is i * 2, and pass cycles 1, 2, 3
  // by i % 3, so i = 4 gives ID 5, offset 8 and pass 2.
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
  // The first additional field takes the row's unit; each later one takes "v<f>_<i % 7>". Example:
  // field 1 of row i = 9 gets "v1_2".
  for (std::size_t f = 0; f < additional_fields.size(); ++f) {
    values.push_back(f == 0 ? mdb::Text{std::string(row.unit)}
                            : mdb::Text{"v" + std::to_string(f) + "_" + std::to_string(i % 7)});
  }
  return values;
}

}  // namespace

std::vector<Pattern> SamplePatterns() {
  return {
      {"VisiWin32", 1, "###machine_###Var_Name"},
      {"VisiWinStudio", 1, "###machine.###Var_Name"},
      {"VisiWin32", 2, "###machine_Glue_###Var_Name"},
      {"VisiWinStudio", 2, "###machine.Glue.###Var_Name"},
      {"VisiWin32", 3, "###machine_Nozzle_###Var_Name"},
      {"VisiWinStudio", 3, "###machine.Nozzle.###Var_Name"},
  };
}

std::vector<mdb::ColumnDesign> SamplePresetColumns(
    const std::vector<std::string>& additional_fields) {
  // Fifteen fixed columns in the order TemplateRow fills them.
  std::vector<mdb::ColumnDesign> columns = {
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
  // Each additional field is a Text column of size 20.
  for (const std::string& field : additional_fields) {
    columns.push_back(Column(field, ColumnType::kText, 20));
  }
  return columns;
}

std::vector<mdb::Row> SampleTemplateRows(int count,
                                         const std::vector<std::string>& additional_fields) {
  std::vector<mdb::Row> rows;
  // Clamped at 0 so that a negative count reserves nothing instead of converting to a huge size_t;
  // the loop then adds no rows.
  rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) rows.push_back(TemplateRow(i, additional_fields));
  return rows;
}

// Returns the first column with that exact name and throws std::out_of_range when none has it.
std::size_t ColumnPosition(const std::vector<mdb::ColumnDesign>& columns, const std::string& name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  throw std::out_of_range("no column " + name);
}

}  // namespace sample_project
