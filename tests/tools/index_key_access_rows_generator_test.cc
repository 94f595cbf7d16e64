// The generator of the rows the key-encoder test reads (Python and mdbtools):
// run on the Access samples it was made from, it writes the committed header
// byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/shared_data.h"
#include "support/temp_folder.h"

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
#ifdef _WIN32
  GTEST_SKIP() << "the generator runs mdbtools, which does not run on Windows";
#else
  ASSERT_EQ(std::system("mdb-export --version > /dev/null 2>&1"), 0)
      << "mdb-export was not found: install mdbtools (Debian package mdbtools)";
  if (std::system("python3 --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 was not found: the generator is a Python 3 script";
  const testsupport::TempFolder folder("orlix-access-rows");
  const fs::path out = folder / "index_key_access_rows.h";
  std::string command =
      "python3 '" +
      (testsupport::SourceDir() / "tools" / "index_key_access_rows" / "generate.py").string() + "'";
  for (const char* sample : kSamples) {
    command += " '" + (testsupport::AccessDataDir() / sample).string() + "'";
  }
  command += " > '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string committed =
      ReadAll(testsupport::SourceDir() / "tests" / "mdb" / "support" / "index_key_access_rows.h");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(ReadAll(out) == committed) << "the generated rows differ from the committed ones";
#endif
}

}  // namespace
