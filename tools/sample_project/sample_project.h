#pragma once
// A sample HMI project for the 316_Orlix unit: configuration INI, program
// INI, and a unit folder with its CFG file and source database, laid out as
// the configuration program expects them beside its Bin folder:
//
//   <root>/Bin/                         (the program goes here)
//   <root>/parameter/kv9configuration.ini, Program.ini
//   <root>/316_Orlix/316_Orlix.cfg, 316_Orlix_Source.mdb
//   <root>/SaveAndRestore/              (the machine copies' folder)

#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"

namespace sample_project {

struct Options {
  int machines = 2;
  // Template rows of Source_PRESET_DEFS; the first dozen are hand-written,
  // further ones are numbered parameters.
  int template_rows = 12;
  // Further PRESET_DEFS columns, named in the CFG file's DataBaseAdditionalFields.
  std::vector<std::string> additional_fields = {"unit"};
  // [Project] VWStudio of the program INI: the VisiWin Studio name form.
  bool studio = false;
};

// The machine names of the sample: Line1, Line2, ...
std::string SampleMachineName(int machine);

// Writes the project under root (creating folders; the unit's source database
// and the INI files are replaced, an OCX database left from earlier runs is
// removed so that the first run starts without one).
void WriteSampleProject(platform::Env& env, const std::filesystem::path& root,
                        const Options& options);

}  // namespace sample_project
