// sample_project: writes a sample HMI project for the 316_Orlix unit, on
// which the configuration program can be run (see README).

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "platform/env.h"
#include "platform/utf8_path.h"
#include "sample_project/sample_project.h"
#include "tool_main/tool_main.h"

// Parses the options into sample_project::Options, so any option left out keeps the struct's
// default. It writes the project, optionally copies the program into Bin, and prints the project
// folder. A filesystem failure or platform::Failure ends with exit code 1; CLI11_PARSE itself
// returns early on bad arguments.
int ToolMain(int argc, char** argv) {
  CLI::App app{"Writes a sample HMI project for the 316_Orlix configuration program."};
  // Paths such as /data/x.mdb are arguments, not Windows-style /options.
  app.allow_windows_style_options(false);
  std::string root;
  std::string program;
  sample_project::Options options;
  app.add_option("FOLDER", root, "Project folder to write")->required();
  app.add_option("--program", program, "Executable to copy into the project's Bin folder");
  app.add_option("--machines", options.machines, "Machines of the project")
      ->check(CLI::Range(1, 99));
  app.add_option("--rows", options.template_rows, "Template rows")->check(CLI::Range(0, 40000));
  // A value such as "unit,color" is split at the commas into two fields.
  app.add_option("--additional-fields", options.additional_fields,
                 "Further PRESET_DEFS columns named in the CFG file")
      ->delimiter(',');
  app.add_flag("--studio", options.studio, "Write VWStudio=True (the VisiWin Studio name form)");
  CLI11_PARSE(app, argc, argv);

  const auto env = platform::MakeSystemEnv(argc, argv);
  try {
    // Made absolute because the folder path is written into kv9configuration.ini (its
    // SaveAndRestore entry) and printed.
    const std::filesystem::path folder = std::filesystem::absolute(platform::PathFromUtf8(root));
    sample_project::WriteSampleProject(*env, folder, options);
    if (!program.empty()) {
      const std::filesystem::path name = platform::PathFromUtf8(program).filename();
      // The copy goes to Bin under the program's own file name; Bin exists by now because
      // WriteSampleProject created it.
      env->CopyFileReplacing(program, platform::Utf8Of(folder / "Bin" / name));
    }
    std::cout << platform::Utf8Of(folder) << "\n";
  } catch (const platform::Failure& failure) {
    std::cerr << "sample_project: error " << failure.number() << " (" << failure.source()
              << "): " << failure.description() << "\n";
    return 1;
  } catch (const std::filesystem::filesystem_error& error) {
    std::cerr << "sample_project: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
