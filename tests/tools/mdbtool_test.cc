// The mdbtool executable: its JSON dump and CSV export of a sample table,
// and its report of a failure.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/process_run.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path ToolPath() {
  return testsupport::ExecutablePath(testsupport::BinaryDir() / "tools", "mdbtool");
}

// Runs mdbtool; its exit status and output (standard output and error).
testsupport::ProcessOutput RunTool(const std::vector<std::string>& arguments) {
  // Each run gets its own temporary folder for the captured output file.
  const testsupport::TempFolder folder("orlix-mdbtool");
  return testsupport::RunProcessForOutput(ToolPath(), arguments, folder / "out.txt");
}

std::string Sample(const char* name) {
  return (testsupport::AccessDataDir() / name).string();
}

TEST(MdbtoolTest, DumpsExportsAndReports) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // The test is skipped rather than failed when the executable has not been built.
  if (!fs::exists(ToolPath())) {
    GTEST_SKIP() << "mdbtool is not built";
  }
  testsupport::ProcessOutput dump = RunTool({"dump", Sample("testV2000.mdb"), "Table1"});
  ASSERT_EQ(dump.status, 0) << dump.output;
  // For the Access 2000 sample the dump reports the format jet4, and the row appears as a JSON
  // array with the date in T form, 3.5000 as a string and the boolean as true.
  EXPECT_NE(dump.output.find("\"format\":\"jet4\""), std::string::npos);
  EXPECT_NE(dump.output.find("[\"abcdefg\",\"hijklmnop\",2,222,333333333,444.555,"
                             "\"1974-09-21T00:00:00\",\"3.5000\",true]"),
            std::string::npos)
      << dump.output;

  testsupport::ProcessOutput csv = RunTool({"export", Sample("testV1997.mdb"), "Table1"});
  ASSERT_EQ(csv.status, 0) << csv.output;
  // Only the header line of the export is compared: the nine column names, quoted.
  EXPECT_EQ(csv.output.substr(0, csv.output.find('\n')),
            "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\"");

  // A missing table ends with a nonzero status, and the message names error 3011 with "(mdb)".
  testsupport::ProcessOutput missing = RunTool({"export", Sample("testV2000.mdb"), "NoSuchTable"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("error 3011 (mdb)"), std::string::npos) << missing.output;
}

}  // namespace
