// The generator of the Jet 3 character-code table: run on the Access 97
// sample it was made from, it writes the committed table byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/process_run.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, '\r' included, so line endings take part in the
// comparison below.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where two texts differ, both versions; empty when equal.
std::string FirstDifference(const std::string& ours, const std::string& theirs) {
  std::istringstream a(ours), b(theirs);
  std::string line_a, line_b;
  for (int line = 1;; ++line) {
    const bool more_a = bool(std::getline(a, line_a));
    const bool more_b = bool(std::getline(b, line_b));
    // Both texts ran out with every line equal, so they can still differ only in a final newline
    // that one has and the other lacks, e.g. "x\n" against "x", which getline reads alike.
    if (!more_a && !more_b) return ours == theirs ? "" : "line endings";
    // One text running out first counts as a difference at that line number.
    if (more_a != more_b || line_a != line_b) {
      return "line " + std::to_string(line) + ": generated \"" + line_a + "\", committed \"" +
             line_b + "\"";
    }
  }
}

TEST(IndexKeyCodesJet3Generator, RemakesTheCommittedTableFromTheSample) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const fs::path tool =
      testsupport::ExecutablePath(testsupport::BinaryDir() / "tools", "index_key_codes_jet3");
  ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
  const testsupport::TempFolder folder("orlix-codes-jet3");
  const fs::path out = folder / "index_key_codes_jet3.cc";
  // The tool writes the generated source on standard output; sending it to a file lets the test
  // read it back, and keeping errors in a file of their own lets a failed run print them.
  testsupport::ProcessOptions options;
  options.output_file = out;
  options.error_file = folder / "errors.txt";
  ASSERT_EQ(
      testsupport::RunProcess(
          tool, {(testsupport::AccessDataDir() / "testIndexCodesV1997.mdb").string()}, options),
      0)
      << ReadAll(folder / "errors.txt");
  const std::string committed =
      ReadAll(testsupport::SourceDir() / "src" / "mdb" / "keys" / "index_key_codes_jet3.cc");
  ASSERT_FALSE(committed.empty());
  // Comparing through FirstDifference reports only the first differing line of both texts, not the
  // whole files.
  EXPECT_EQ(FirstDifference(ReadAll(out), committed), "");
}

}  // namespace
