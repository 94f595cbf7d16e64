// mdbtool build and check: a dump built into a new database dumps back to
// itself, for every column type and its edge values, in both formats; check
// passes the Access samples and what build makes, and names the object and
// page of a fault in a damaged file.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/process_run.h"
#include "support/shared_data.h"
#include "support/temp_folder.h"
#include "support/test_names.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path ToolPath() {
  return testsupport::ExecutablePath(testsupport::BinaryDir() / "tools", "mdbtool");
}

// Runs mdbtool; its exit status and output (standard output and error).
testsupport::ProcessOutput RunTool(const std::vector<std::string>& arguments,
                                   const fs::path& out_file) {
  return testsupport::RunProcessForOutput(ToolPath(), arguments, out_file);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The parts of a dump that build takes as given; the rest (type codes, flag
// bytes, column numbers and offsets, index B-tree places) is layout that the
// engine chooses.
json Given(const json& dump) {
  json out = {{"format", dump.at("format")}, {"tables", json::array()}};
  for (const auto& t : dump.at("tables")) {
    json table = {{"name", t.at("name")}, {"columns", json::array()}, {"indexes", json::array()}};
    for (const auto& c : t.at("columns")) {
      json column;
      for (const char* key :
           {"name", "type", "size", "nullable", "autonumber", "precision", "scale"}) {
        if (c.contains(key)) column[key] = c.at(key);
      }
      table["columns"].push_back(column);
    }
    for (const auto& i : t.value("indexes", json::array())) {
      json index;
      for (const char* key : {"name", "columns", "primary", "unique", "ignore_nulls"}) {
        index[key] = i.at(key);
      }
      table["indexes"].push_back(index);
    }
    if (t.contains("rows")) table["rows"] = t.at("rows");
    out["tables"].push_back(table);
  }
  return out;
}

json Column(const std::string& name, const std::string& type, int size = 0) {
  json column = {
      {"name", name}, {"type", type}, {"size", size}, {"nullable", true}, {"autonumber", false}};
  if (type == "Text" || type == "Memo") column["allow_zero_length"] = true;
  return column;
}

// One table with a column of every type that build writes, and rows of edge
// values: limits, empty and 255-character text, long values of 0 bytes, about
// one page and over three pages, Null everywhere.
json EveryTypeDump(const std::string& format) {
  bool jet4 = format == "jet4";
  int per_char = jet4 ? 2 : 1;
  std::string page_of_text(jet4 ? 3000 : 1500, 'x');
  std::string three_pages;
  for (int i = 0; three_pages.size() < (jet4 ? 14000u : 7000u); ++i) {
    three_pages += "line " + std::to_string(i) + "; ";
  }
  std::string non_latin = jet4 ? "Grüße Ωμέγα Кириллица €" : "Grüße àéîõü €™";
  std::string short_non_latin = jet4 ? "Ωμέγα Жж €" : "àéîõü €™";  // fits 'short' (10)
  json columns = json::array({
      Column("id", "Long", 4),
      Column("flag", "Boolean", 1),
      Column("b", "Byte", 1),
      Column("i", "Integer", 2),
      Column("c", "Currency", 8),
      Column("s", "Single", 4),
      Column("d", "Double", 8),
      Column("t", "Date/Time", 8),
      Column("short", "Text", 10 * per_char),
      Column("long_text", "Text", 255 * per_char),
      Column("bin", "Binary", 16),
      Column("memo", "Memo"),
      Column("ole", "OLE"),
      Column("guid", "Replication ID", 16),
  });
  // Singles as the dump writes them: the shortest text that reads back as the float.
  json rows = json::array({
      {1, true, 255, 32767, "922337203685477.5807", 3.4028235e+38, 1.7976931348623157e+308,
       "9999-12-31T23:59:59", "", std::string(255, 'z'), "AAECAwQFBgcICQoLDA0ODw==", "", "",
       "{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
      {2, false, 0, -32768, "-922337203685477.5808", -1.1754944e-38, -4.9406564584124654e-324,
       "1753-01-01T00:00:00", short_non_latin, non_latin, "", page_of_text, "AAEC",
       "{00000000-0000-0000-0000-000000000000}"},
      {3, false, 7, 0, "0.0001", 0.5, 0.1, "1899-12-30T12:00:00.500", "a\"b'c", "x",
       "/w==", three_pages, std::string(12000, 'A'), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {4, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr},
  });
  // In the order the dump lists them: by name, letter case ignored.
  json indexes = json::array({
      {{"name", "by_text"},
       {"columns", json::array({{{"name", "short"}, {"ascending", false}},
                                {{"name", "i"}, {"ascending", true}}})},
       {"primary", false},
       {"unique", false},
       {"ignore_nulls", false}},
      {{"name", "PrimaryKey"},
       {"columns", json::array({{{"name", "id"}, {"ascending", true}}})},
       {"primary", true},
       {"unique", true},
       {"ignore_nulls", false}},
  });
  return {
      {"format", format},
      {"tables",
       json::array(
           {{{"name", "Every Type"}, {"columns", columns}, {"indexes", indexes}, {"rows", rows}},
            {{"name", "Empty"},
             {"columns", json::array({Column("only", "Text", 50 * per_char)})},
             {"indexes", json::array()},
             {"rows", json::array()}}})}};
}

json DumpOf(const fs::path& database, const fs::path& scratch) {
  testsupport::ProcessOutput dump = RunTool({"dump", database.string()}, scratch);
  EXPECT_EQ(dump.status, 0) << dump.output;
  return json::parse(dump.output, nullptr, false);
}

class MdbtoolBuild : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!fs::exists(ToolPath())) GTEST_SKIP() << "mdbtool is not built";
  }
};

TEST_P(MdbtoolBuild, EveryTypeAndEdgeValueDumpsBackToItself) {
  const testsupport::TempFolder dir("orlix-mdbtool-build");
  json x = EveryTypeDump(GetParam());
  std::ofstream(dir / "x.json") << x.dump();
  testsupport::ProcessOutput build = RunTool(
      {"build", (dir / "x.mdb").string(), (dir / "x.json").string(), "--format", GetParam()},
      dir / "out.txt");
  ASSERT_EQ(build.status, 0) << build.output;

  json first = DumpOf(dir / "x.mdb", dir / "out.txt");
  EXPECT_EQ(Given(first), Given(x));

  // Built again from its own dump, a database dumps to exactly the same text,
  // layout keys included.
  std::ofstream(dir / "y.json") << first.dump();
  ASSERT_EQ(RunTool({"build", (dir / "y.mdb").string(), (dir / "y.json").string()}, dir / "out.txt")
                .status,
            0);
  EXPECT_EQ(DumpOf(dir / "y.mdb", dir / "out.txt"), first);

  testsupport::ProcessOutput check = RunTool({"check", (dir / "x.mdb").string()}, dir / "out.txt");
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST_P(MdbtoolBuild, RefusesBadInputAndAnExistingFile) {
  const testsupport::TempFolder dir("orlix-mdbtool-build");
  struct Case {
    const char* what;
    json dump;
    const char* error;
  };
  json overflow = EveryTypeDump(GetParam());
  overflow["tables"][0]["rows"][0][2] = 256;  // a Byte
  json bad_date = EveryTypeDump(GetParam());
  bad_date["tables"][0]["rows"][0][7] = "31.12.1999";
  json short_row = EveryTypeDump(GetParam());
  short_row["tables"][0]["rows"][0].erase(0);
  const Case cases[] = {{"byte overflow", overflow, "error 6 "},
                        {"date text", bad_date, "error 5 "},
                        {"row of too few values", short_row, "error 5 "}};
  for (const Case& c : cases) {
    fs::remove(dir / "bad.mdb");
    std::ofstream(dir / "bad.json") << c.dump.dump();
    testsupport::ProcessOutput run = RunTool(
        {"build", (dir / "bad.mdb").string(), (dir / "bad.json").string()}, dir / "out.txt");
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.output.find(c.error), std::string::npos) << c.what << ": " << run.output;
    // A failed build leaves neither a partial database nor its temporary file.
    EXPECT_FALSE(fs::exists(dir / "bad.mdb")) << c.what;
    EXPECT_FALSE(fs::exists(dir / "bad.mdb.build-tmp")) << c.what;
  }
  // The temporary file a killed build left is no obstacle, and is gone after.
  std::ofstream(dir / "x.mdb.build-tmp") << "half a database";
  std::ofstream(dir / "x.json") << EveryTypeDump(GetParam()).dump();
  ASSERT_EQ(RunTool({"build", (dir / "x.mdb").string(), (dir / "x.json").string()}, dir / "out.txt")
                .status,
            0);
  testsupport::ProcessOutput again =
      RunTool({"build", (dir / "x.mdb").string(), (dir / "x.json").string()}, dir / "out.txt");
  EXPECT_FALSE(fs::exists(dir / "x.mdb.build-tmp"));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("error 3204 "), std::string::npos) << again.output;
}

INSTANTIATE_TEST_SUITE_P(Formats, MdbtoolBuild, ::testing::Values("jet3", "jet4"),
                         [](const auto& info) { return testsupport::TestName(info.param); });

TEST(MdbtoolCheck, AccessSamplesAreCleanAndDamageIsNamed) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "mdbtool is not built";
  const testsupport::TempFolder dir("orlix-mdbtool-build");
  for (const char* sample : {"testV1997.mdb", "test2V2000.mdb", "indexTestV2000.mdb"}) {
    testsupport::ProcessOutput run =
        RunTool({"check", (testsupport::AccessDataDir() / sample).string()}, dir / "out.txt");
    EXPECT_EQ(run.status, 0) << sample << ": " << run.output;
  }
  // Table1's definition page overwritten with zeros.
  fs::copy_file(testsupport::AccessDataDir() / "testV2000.mdb", dir / "damaged.mdb");
  platform::MemoryEnv env;
  env.PutFile("/s.mdb", ReadAll(dir / "damaged.mdb"));
  std::uint32_t page = mdb::Database::Open(env, "/s.mdb").Find("Table1").table_page;
  {
    std::fstream file(dir / "damaged.mdb", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(std::streamoff{page} * 4096);
    std::string zeros(4096, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  testsupport::ProcessOutput run =
      RunTool({"check", (dir / "damaged.mdb").string()}, dir / "out.txt");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("Table1: page "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("page " + std::to_string(page) + ","), std::string::npos) << run.output;
}

// A file cut after its first pages keeps its catalog's definition but not
// its rows: dump and export refuse it instead of printing no tables.
TEST(MdbtoolDump, AFileCutShortIsRefusedAsDamaged) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  if (!fs::exists(ToolPath())) GTEST_SKIP() << "mdbtool is not built";
  const testsupport::TempFolder dir("orlix-mdbtool-dump");
  std::string bytes = ReadAll(testsupport::AccessDataDir() / "testV1997.mdb");
  std::ofstream(dir / "cut.mdb", std::ios::binary) << bytes.substr(0, 8 * 2048);
  for (const char* command : {"dump", "export", "tables"}) {
    std::vector<std::string> arguments = {command, (dir / "cut.mdb").string()};
    if (std::string(command) == "export") arguments.push_back("Table1");
    testsupport::ProcessOutput run = RunTool(arguments, dir / "out.txt");
    EXPECT_EQ(run.status, 1) << command << run.output;
    EXPECT_NE(run.output.find("error 3049 "), std::string::npos) << command << run.output;
  }
}

}  // namespace
