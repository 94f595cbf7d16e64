// Record generation puts the machine's name into a generated var_name at the
// first two "###machine" placeholders of the name built from the pattern and
// the template's var_name (a third one stays), and into every other text
// field at the first placeholder only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/engine.h"
#include "jet/support/small_db.h"
#include "mdb/database.h"
#include "presets/create_record_sets.h"
#include "presets/database_engine.h"
#include "shell/run_fixture.h"

namespace {

constexpr char kSourceDb[] = "D:\\Plant\\316_Orlix\\316_Orlix_Source.mdb";
constexpr char kMachine[] = "M2";
// The VisiWin Studio form of every pattern starts with this, so that the
// test sees which form was written.
constexpr char kStudioPrefix[] = "VS.";

struct VarNameCase {
  const char* pattern;        // the VisiWin 32 pattern of the row's part
  const char* template_name;  // the template row's var_name
  const char* expected;       // the VisiWin 32 form generated for machine M2
};

// One template row per case; case i uses part i + 1.
const std::vector<VarNameCase>& Cases() {
  static const std::vector<VarNameCase> cases = {
      {"###Var_Name", "Speed", "Speed"},
      {"###machine_###Var_Name", "Speed", "M2_Speed"},
      {"###machine.###machine.###Var_Name", "Speed", "M2.M2.Speed"},
      {"###MACHINE_###Var_Name", "###machine_Speed", "M2_M2_Speed"},
      {"###Var_Name", "###machine.###Machine.Speed", "M2.M2.Speed"},
      {"###machine.###machine.###machine.###Var_Name", "Speed", "M2.M2.###machine.Speed"},
  };
  return cases;
}

constexpr char kTemplateText[] = "Speed of ###machine and ###MACHINE";
constexpr char kGeneratedText[] = "Speed of M2 and ###MACHINE";

using jettest::Column;

std::vector<mdb::ColumnDesign> PresetColumns() {
  return {Column("ID", mdb::ColumnType::kLong), Column("part", mdb::ColumnType::kInteger),
          Column("var_name", mdb::ColumnType::kText, 100),
          Column("text", mdb::ColumnType::kText, 100)};
}

class VarNameMachineToken : public testrun::RunFixture, public ::testing::WithParamInterface<int> {
 protected:
  VarNameMachineToken() {
    env.PutFile(testrun::kCfg, "[Project]\r\nForMachine1=True\r\n");
    state.MachineNames = std::vector<std::string>{"", kMachine};
    state.SystemIndex = static_cast<std::int16_t>(GetParam());
    mdb::Database db = mdb::Database::Create(env, kSourceDb, mdb::JetVersion::kJet4);
    db.CreateTable({"PRESET_DEFS", PresetColumns(), {}});
    db.CreateTable({"Source_PRESET_DEFS", PresetColumns(), {}});
    mdb::Table templates = db.OpenTable("Source_PRESET_DEFS");
    for (std::size_t i = 0; i < Cases().size(); ++i) {
      const auto part = static_cast<std::int16_t>(i + 1);
      state.VarNamePatterns[0][static_cast<std::size_t>(part)] = Cases()[i].pattern;
      state.VarNamePatterns[1][static_cast<std::size_t>(part)] =
          std::string(kStudioPrefix) + Cases()[i].pattern;
      templates.Insert({std::int32_t{10 + part}, part, mdb::Text{Cases()[i].template_name},
                        mdb::Text{kTemplateText}});
    }
  }

  std::string Expected(const VarNameCase& c) const {
    return (GetParam() == 1 ? kStudioPrefix : "") + std::string(c.expected);
  }
};

INSTANTIATE_TEST_SUITE_P(NameForms, VarNameMachineToken, ::testing::Values(0, 1),
                         [](const auto& info) {
                           return info.param == 0 ? "VisiWin32" : "VisiWinStudio";
                         });

TEST_P(VarNameMachineToken, FirstTwoPlaceholdersOfTheNameGetTheMachine) {
  {
    jet::Database source = presets::DatabaseEngine(state).OpenDatabase(kSourceDb);
    presets::CreateRecordSets(state, &source);
    source.Close();
  }
  EXPECT_TRUE(env.MessageBoxes().empty());
  EXPECT_EQ(Bytes(testrun::kErrorLog), "<absent>");

  const std::vector<mdb::Row> rows =
      mdb::Database::Open(env, kSourceDb).OpenTable("PRESET_DEFS").ReadAll();
  ASSERT_EQ(rows.size(), Cases().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const VarNameCase& c = Cases()[i];
    EXPECT_EQ(rows[i].at(0), mdb::Value{static_cast<std::int32_t>(i + 1)});
    EXPECT_EQ(rows[i].at(2), mdb::Value{mdb::Text{Expected(c)}})
        << c.pattern << " with " << c.template_name;
    EXPECT_EQ(rows[i].at(3), mdb::Value{mdb::Text{kGeneratedText}});
  }
}

}  // namespace
