// The generator of the rows the key-encoder test reads (Python and mdbtools):
// run on the Access samples it was made from, it writes the committed header
// byte for byte (on the Windows build too: under Wine it runs the Linux
// Python and mdbtools).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/require_mdbtools.h"
#include "support/run_on_file.h"
#include "support/shared_data.h"

namespace {

namespace fs = std::filesystem;

// In the order of the committed header.
constexpr const char* kSamples[] = {
    "testIndexCodesV1997.mdb",
    "indexTestV1997.mdb",
    "testV1997.mdb",
    "indexTestV2000.mdb",
    "bigIndexTestV2000.mdb",
    "compIndexTestV2000.mdb",
    "indexCursorTestV2000.mdb",
    "testV2000.mdb",
    "test2V2000.mdb",
    "empty2000.mdb",
    "adox_jet4.mdb",
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(IndexKeyAccessRowsGenerator, RemakesTheCommittedRowsFromTheSamples) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  ORLIX_REQUIRE_MDBTOOLS(testsupport::FindInPath("mdb-export").has_value(), "mdb-export");
  // Run in the samples' folder with paths relative to it (and '/' between
  // names), which a Linux Python started from the Windows build opens too.
  const fs::path samples = testsupport::AccessDataDir();
  const fs::path script =
      testsupport::SourceDir() / "tools" / "index_key_access_rows" / "generate.py";
  std::vector<std::string> arguments{fs::relative(script, samples).generic_string()};
  for (const char* sample : kSamples) arguments.emplace_back(sample);
  const std::optional<testsupport::FoundProgramRun> run =
      testsupport::RunFromPath("python3", arguments, samples);
  if (!run) GTEST_SKIP() << "python3 was not found: the generator is a Python 3 script";
  ASSERT_EQ(run->status, 0) << run->errors;
  const std::string committed =
      ReadAll(testsupport::SourceDir() / "tests" / "mdb" / "support" / "index_key_access_rows.h");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(run->output == committed) << "the generated rows differ from the committed ones";
}

}  // namespace
