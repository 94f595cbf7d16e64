// The machine list in integrated and standalone mode.

#include "settings/machine_inventory.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "shell/run_fixture.h"
#include "support/failure_matchers.h"

namespace {

using Names = std::optional<std::vector<std::string>>;

// One row of the parameterized table: which ini files exist, the run mode, and the machine list
// GetExistingMachines must leave in state.MachineNames.
struct InventoryCase {
  const char* name;
  bool integrated;
  const char* configuration_ini;  // nullptr: no file
  const char* program_ini;        // nullptr: no file
  // nullopt means no list at all; in every case below a list starts with an empty string at index
  // 0, so machine n sits at index n.
  Names expected;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const InventoryCase& c, std::ostream* os) {
  *os << c.name;
}

// Integrated cases read NameM<n> from [Common] of the configuration ini; standalone cases read
// NumberOfMachines and each [Machine<n>] MachineName from the program ini. In
// StandaloneReadsAsManyAsCounted, a count of 7 with no machine sections gives eight empty strings:
// slot 0 plus seven unnamed machines.
const InventoryCase kInventoryCases[] = {
    {"IntegratedStopsAtDash", true,
     "[Common]\r\nNameM1=Line A\r\nNameM2=Line B\r\nNameM3=-\r\nNameM4=Line D\r\n", nullptr,
     std::vector<std::string>{"", "Line A", "Line B"}},
    {"IntegratedReadsAtMostFive", true,
     "[Common]\r\nNameM1=1\r\nNameM2=2\r\nNameM3=3\r\nNameM4=4\r\nNameM5=5\r\nNameM6=6\r\n",
     nullptr, std::vector<std::string>{"", "1", "2", "3", "4", "5"}},
    {"IntegratedWithoutNameM1HasNoList", true, "[Common]\r\nNameM2=Line B\r\n", nullptr,
     std::nullopt},
    {"IntegratedWithoutConfigurationIni", true, nullptr, nullptr, std::nullopt},
    {"IntegratedIgnoresTheProgramIni", true, "[Common]\r\nNameM1=A\r\n",
     "[Project]\r\nNumberOfMachines=2\r\n", std::vector<std::string>{"", "A"}},
    {"StandaloneKeepsGaps", false, nullptr,
     "[Project]\r\nNumberOfMachines=3\r\n[Machine1]\r\nMachineName=M1\r\n[Machine3]\r\n"
     "MachineName=M3\r\n",
     std::vector<std::string>{"", "M1", "", "M3"}},
    {"StandaloneReadsAsManyAsCounted", false, nullptr, "[Project]\r\nNumberOfMachines=7\r\n",
     std::vector<std::string>(8)},
    {"StandaloneWithoutCountHasNoList", false, nullptr, "[Machine1]\r\nMachineName=M1\r\n",
     std::nullopt},
    {"StandaloneCountZero", false, nullptr, "[Project]\r\nNumberOfMachines=0\r\n", std::nullopt},
    {"StandaloneWithoutProgramIni", false, "[Common]\r\nNameM1=A\r\n", nullptr, std::nullopt},
};

class InventoryTest : public testrun::RunFixture,
                      public ::testing::WithParamInterface<InventoryCase> {};

TEST_P(InventoryTest, FillsTheMachineList) {
  const auto& c = GetParam();
  if (c.configuration_ini) env.PutFile(testrun::kConfigurationIni, c.configuration_ini);
  if (c.program_ini) env.PutFile(testrun::kProgramIni, c.program_ini);
  state.Integrated = c.integrated;
  // Without a configuration ini the call gets an empty path rather than a path to a missing file.
  settings::GetExistingMachines(state, c.configuration_ini ? testrun::kConfigurationIni : "");
  EXPECT_EQ(state.MachineNames, c.expected);
  // ProgramIniPath is expected to be set only in standalone mode and only when the program ini
  // exists; integrated runs leave it empty even when that file is present.
  EXPECT_EQ(state.ProgramIniPath, (!c.integrated && c.program_ini) ? testrun::kProgramIni : "");
  // No case in the table may raise a message box.
  EXPECT_TRUE(env.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, InventoryTest, ::testing::ValuesIn(kInventoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

class UpperIndexTest : public testrun::RunFixture {};

TEST_F(UpperIndexTest, MissingListIsASubscriptError) {
  // Before any list is read, MachineNames is nullopt, and asking for its upper index throws
  // failure 9 with the source "316_Orlix_Config".
  EXPECT_THAT([&] { settings::MachineNamesUpperIndex(state); },
              testsupport::ThrowsFailureFrom(9, "316_Orlix_Config", ::testing::_));
  state.MachineNames = std::vector<std::string>{"", "a", "b"};
  // The upper index is the last valid subscript: three entries, counting the empty slot 0, give 2.
  EXPECT_EQ(settings::MachineNamesUpperIndex(state), 2);
}

TEST_F(UpperIndexTest, CountBeyond16BitsIsReportedAndGivesNoMachine) {
  // 70000 does not fit in 16 bits (at most 65535), so the count is reported in one box, answered
  // Yes, and no list is made.
  env.PutFile(testrun::kProgramIni, "[Project]\r\nNumberOfMachines=70000\r\n");
  env.QueueAnswer(platform::mb::kIdYes);
  settings::GetExistingMachines(state, "");
  EXPECT_FALSE(state.MachineNames.has_value());
  EXPECT_EQ(env.MessageBoxes().size(), 1u);
}

TEST_F(UpperIndexTest, ValidMachinesComesFromTheCfgFile) {
  // Section and key are written in lower case here, and the value is still expected to be found.
  env.PutFile(testrun::kCfg, "[project]\r\nvalidmachines=Line A;Line B\r\n");
  EXPECT_EQ(settings::GetValidMachines(state), "Line A;Line B");
}

}  // namespace
