// mdbtool build against what Access wrote: every table of every Access
// sample, dumped, built into a new database and dumped again, comes back as
// it was, flags and rows included. Only the layout the engine chooses is
// left out of the comparison: where the B-trees lie and the order of the
// physical indexes, and the column numbers and offsets, which in Access's
// files carry gaps of deleted columns and stale bytes in the fixed offset
// of variable-length columns. The database built checks clean. Tables that
// take part in a relationship are not built.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "build_database.h"
#include "dump_json.h"
#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using nlohmann::json;

constexpr const char* kBuilt = "/built.mdb";

// Keys of a dump that are layout rather than content.
constexpr const char* kLayoutKeys[] = {"column_number", "var_index", "fixed_offset", "root_page",
                                       "physical_index"};

json WithoutLayout(json table) {
  for (const char* section : {"columns", "indexes"})
    for (json& item : table[section])
      for (const char* key : kLayoutKeys) item.erase(key);
  return table;
}

bool InRelationship(const json& table) {
  for (const json& index : table.value("indexes", json::array()))
    if (index.value("foreign_key", false)) return true;
  return false;
}

std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(testsupport::AccessDataDir())) return {"(none)"};
  for (const auto& p : testsupport::AccessDatabases()) names.push_back(p.filename().string());
  return names;
}

class BuildFromSample : public ::testing::TestWithParam<std::string> {};

TEST_P(BuildFromSample, EveryTableWithoutARelationshipDumpsBackUnchanged) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const auto path = testsupport::AccessDataDir() / GetParam();
  mdb::Database sample =
      mdb::Database::Open(testsupport::MakeMemoryFile(testsupport::LoadBytes(path)), path.string());
  json dump = mdbtool::DumpJson(sample, "", true);
  json kept = json::array();
  for (const json& table : dump.at("tables"))
    if (!InRelationship(table)) kept.push_back(table);
  // A sample without such a table still gives a database of its format.
  dump["tables"] = kept;

  platform::MemoryEnv env;
  mdbtool::BuildDatabase(env, kBuilt, dump, std::nullopt);
  mdb::Database built = mdb::Database::Open(env, kBuilt);
  const json again = mdbtool::DumpJson(built, "", true);
  for (const mdb::Finding& finding : mdb::CheckDatabase(built))
    ADD_FAILURE() << finding.object << ": page " << finding.page << ": " << finding.problem;

  for (const char* key : {"format", "code_page", "sort_order"})
    EXPECT_EQ(again.at(key), dump.at(key)) << key;
  ASSERT_EQ(again.at("tables").size(), kept.size());
  for (std::size_t t = 0; t < kept.size(); ++t) {
    const json expected = WithoutLayout(kept[t]);
    const json actual = WithoutLayout(again["tables"][t]);
    EXPECT_EQ(actual, expected) << kept[t].at("name") << ": "
                                << json::diff(expected, actual).dump().substr(0, 600);
  }
}

INSTANTIATE_TEST_SUITE_P(AccessSamples, BuildFromSample, ::testing::ValuesIn(SampleNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
