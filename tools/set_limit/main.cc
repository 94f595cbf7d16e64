// set_limit: changes one limit value (abs_min, abs_max, min, max, pass or any
// other numeric field) of the PRESET_DEFS rows with a variable name, the way
// an operator changes a preset on the HMI. Used by the demo.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "mdb/database.h"
#include "platform/env.h"
#include "tool_main/tool_main.h"

namespace {

// The text as a value of the column's numeric type.
mdb::Value NumberFor(mdb::ColumnType type, const std::string& text) {
  // std::stod throws on text that is no number or is out of double range, and ToolMain reports
  // that as a std::exception. For integer columns the cast drops the fraction: "12.7" into an
  // Integer field gives 12.
  const double number = std::stod(text);
  switch (type) {
    case mdb::ColumnType::kByte:
      return static_cast<std::uint8_t>(number);
    case mdb::ColumnType::kInteger:
      return static_cast<std::int16_t>(number);
    case mdb::ColumnType::kLong:
      return static_cast<std::int32_t>(number);
    case mdb::ColumnType::kSingle:
      return static_cast<float>(number);
    case mdb::ColumnType::kDouble:
      return number;
    default:
      // Text, date and other non-numeric fields are refused rather than written.
      throw std::invalid_argument("not a numeric field");
  }
}

// Matches the exact field name; an unknown name throws, and ToolMain reports the message.
std::size_t PositionOf(const mdb::TableDefinition& definition, const std::string& name) {
  for (std::size_t i = 0; i < definition.columns.size(); ++i) {
    if (definition.columns[i].name == name) return i;
  }
  throw std::invalid_argument("PRESET_DEFS has no field " + name);
}

}  // namespace

// Opens the database read-write and finds the var_name field and the target field. The value is
// converted once, then every row whose var_name equals the argument gets the new value. Exits 0
// only if at least one row changed; no match or any error gives 1.
int ToolMain(int argc, char** argv) {
  CLI::App app{"Sets a numeric field of the PRESET_DEFS rows with a variable name."};
  // Paths such as /data/x.mdb are arguments, not Windows-style /options.
  app.allow_windows_style_options(false);
  std::string path, var_name, field, value;
  app.add_option("DATABASE", path, "The .mdb file")->required();
  app.add_option("VAR_NAME", var_name, "var_name of the rows to change")->required();
  app.add_option("FIELD", field, "Field to set (abs_min, abs_max, min, max, pass, ...)")
      ->required();
  app.add_option("VALUE", value, "The new value")->required();
  CLI11_PARSE(app, argc, argv);

  const auto env = platform::MakeSystemEnv(argc, argv);
  try {
    mdb::Database db = mdb::Database::Open(*env, path, mdb::Access::kReadWrite);
    mdb::Table table = db.OpenTable("PRESET_DEFS");
    const std::size_t name_at = PositionOf(table.definition(), "var_name");
    const std::size_t field_at = PositionOf(table.definition(), field);
    const mdb::Value number = NumberFor(table.definition().columns[field_at].type, value);
    std::vector<std::pair<mdb::RowPointer, mdb::Row>> changed;
    table.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
      // Rows whose var_name is not a Text value, such as Null, are skipped.
      const auto* name = std::get_if<mdb::Text>(&row[name_at]);
      if (name == nullptr || name->utf8 != var_name) return;
      row[field_at] = number;
      // Changed rows are only collected during the scan, and the table is updated after the scan
      // has finished.
      changed.emplace_back(at, std::move(row));
    });
    for (const auto& [at, row] : changed) table.Update(at, row);
    std::cout << "set_limit: " << var_name << "." << field << " = " << value << " in "
              << changed.size() << " row(s)\n";
    return changed.empty() ? 1 : 0;
  } catch (const platform::Failure& failure) {
    std::cerr << "set_limit: error " << failure.number() << " (" << failure.source()
              << "): " << failure.description() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "set_limit: " << error.what() << "\n";
  }
  return 1;
}
