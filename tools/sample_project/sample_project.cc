/*
 * Lays out the sample project. It creates the Bin, parameter, unit and SaveAndRestore folders,
 * then writes the two INI files and the unit's CFG. It removes an OCX database left from an
 * earlier run and writes the source database from the sample templates. The folders are created
 * first because every writer below puts its file into one of them, each replacing that file whole.
 */
#include "sample_project/sample_project.h"

#include <algorithm>

#include "platform/utf8_path.h"
#include "sample_project/sample_template.h"
#include "sample_project/template_database.h"

namespace sample_project {
namespace {

namespace fs = std::filesystem;

constexpr char kOcxName[] = "316_Orlix";
// Integrated mode knows at most five machines (NameM1 to NameM5).
constexpr int kIntegratedMachines = 5;

// Ends every line, the last one included, with CRLF.
std::string Ini(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void WriteConfigurationIni(platform::Env& env, const fs::path& root, const Options& options) {
  std::string text =
      Ini({"[Common]", "SaveAndRestore=" + platform::Utf8Of(root / "SaveAndRestore")});
  // Only the first five machines get NameM entries: with 7 machines this writes NameM1 to NameM5,
  // while Program.ini lists all seven.
  for (int m = 1; m <= std::min(options.machines, kIntegratedMachines); ++m) {
    text += Ini({"NameM" + std::to_string(m) + "=" + SampleMachineName(m)});
  }
  env.ReplaceWholeFile(platform::Utf8Of(root / "parameter" / "kv9configuration.ini"), text);
}

void WriteProgramIni(platform::Env& env, const fs::path& root, const Options& options) {
  std::string text = Ini({"[Project]", "NumberOfMachines=" + std::to_string(options.machines),
                          std::string("VWStudio=") + (options.studio ? "True" : "False")});
  for (int m = 1; m <= options.machines; ++m) {
    text += Ini({"[Machine" + std::to_string(m) + "]", "MachineName=" + SampleMachineName(m)});
  }
  env.ReplaceWholeFile(platform::Utf8Of(root / "parameter" / "Program.ini"), text);
}

void WriteCfg(platform::Env& env, const fs::path& unit, const Options& options) {
  std::string text = Ini({"[Project]", "ValidMachines=ALL"});
  for (int m = 1; m <= options.machines; ++m) {
    text += Ini({"ForMachine" + std::to_string(m) + "=True"});
  }
  // Joins the fields with commas and no leading comma, so {"unit", "color"} gives
  // DataBaseAdditionalFields=unit,color. With no fields the key is left out.
  if (!options.additional_fields.empty()) {
    std::string list;
    for (const std::string& field : options.additional_fields) {
      list += (list.empty() ? "" : ",") + field;
    }
    text += Ini({"DataBaseAdditionalFields=" + list});
  }
  env.ReplaceWholeFile(platform::Utf8Of(unit / (std::string(kOcxName) + ".cfg")), text);
}

}  // namespace

std::string SampleMachineName(int machine) {
  return "Line" + std::to_string(machine);
}

void WriteSampleProject(platform::Env& env, const fs::path& root, const Options& options) {
  const fs::path unit = root / kOcxName;
  for (const fs::path& folder : {root / "Bin", root / "parameter", unit, root / "SaveAndRestore"}) {
    fs::create_directories(folder);
  }
  WriteConfigurationIni(env, root, options);
  WriteProgramIni(env, root, options);
  WriteCfg(env, unit, options);

  const std::string ocx = platform::Utf8Of(unit / (std::string(kOcxName) + ".mdb"));
  // Removed only if it exists, so the run starts without an OCX database.
  if (env.Stat(ocx)) env.RemoveFile(ocx);
  WriteTemplateDatabase(env, platform::Utf8Of(unit / (std::string(kOcxName) + "_Source.mdb")),
                        {SamplePatterns(), SamplePresetColumns(options.additional_fields),
                         SampleTemplateRows(options.template_rows, options.additional_fields)});
}

}  // namespace sample_project
