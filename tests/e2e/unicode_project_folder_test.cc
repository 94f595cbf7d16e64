// A project in a folder whose name has blanks and letters beyond ASCII and
// beyond Windows-1252 ("Anlage Süd Ω"), as HMI projects are named: the
// tools take the folder as an argument and the program runs in it, with the
// same output bytes (LF line ends, UTF-8 names) as in a plain folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_run.h"
#include "e2e/project_tree.h"
#include "platform/utf8_path.h"
#include "support/process_run.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::PathFromUtf8;
using platform::Utf8Of;

fs::path Tool(const char* name) {
  return testsupport::ExecutablePath(testsupport::BinaryDir() / "tools", name);
}

TEST(UnicodeProjectFolder, ToolsAndProgramWorkInTheFolder) {
  if (const auto missing = e2e::ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
  for (const char* tool : {"sample_project", "mdbtool"}) {
    if (!fs::exists(Tool(tool))) GTEST_SKIP() << tool << " is not built";
  }
  const testsupport::TempFolder folder("orlix-unicode");
  const fs::path root = folder.path() / PathFromUtf8("Anlage S\u00FCd \u03A9");
  const testsupport::ProcessOutput written = testsupport::RunProcessForOutput(
      Tool("sample_project"), {Utf8Of(root), "--program", Utf8Of(e2e::BuiltProgram())},
      folder / "written.txt");
  ASSERT_EQ(written.status, 0) << written.output;
  EXPECT_EQ(written.output, Utf8Of(fs::absolute(root)) + "\n");

  // The source database read in the folder and as a copy in a plain one.
  const fs::path source = root / "316_Orlix" / "316_Orlix_Source.mdb";
  ASSERT_TRUE(fs::exists(source));
  fs::copy_file(source, folder / "plain.mdb");
  const auto here = testsupport::RunProcessForOutput(
      Tool("mdbtool"), {"export", Utf8Of(source), "Source_PRESET_DEFS"}, folder / "here.csv");
  const auto plain = testsupport::RunProcessForOutput(
      Tool("mdbtool"), {"export", Utf8Of(folder / "plain.mdb"), "Source_PRESET_DEFS"},
      folder / "plain.csv");
  ASSERT_EQ(here.status, 0) << here.output;
  EXPECT_EQ(here.output, plain.output);
  EXPECT_EQ(here.output.find('\r'), std::string::npos) << "line ends not LF";

  EXPECT_EQ(e2e::RunProgram(root, "/EXTERNAL=SILENT", "", std::nullopt), 0)
      << e2e::ProjectTree::ReadFile(root / "KV9cfglog.txt").value_or("no error log");
  EXPECT_TRUE(fs::exists(root / "316_Orlix" / "316_Orlix.mdb")) << "no OCX database";
}

}  // namespace
