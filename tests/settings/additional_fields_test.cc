// The additional columns named in the CFG file.

#include "settings/additional_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "shell/run_fixture.h"
#include "support/test_names.h"

namespace {

struct FieldsCase {
  const char* entry;  // nullptr: no DataBaseAdditionalFields entry
  std::vector<std::string> fields;
  const char* sql;
};

void PrintTo(const FieldsCase& c, std::ostream* os) {
  *os << (c.entry ? ::testing::PrintToString(c.entry) : "no entry");
}

// The list always starts with an empty slot and part; the entry is split at each comma with no
// trimming, so blanks, empty pieces and repeats stay, and each item after the empty slot adds ",
// PRESET_DEFS." and its name to the SQL fragment.
const FieldsCase kFieldsCases[] = {
    {nullptr, {"", "part"}, ", PRESET_DEFS.part"},
    {"speed,temp",
     {"", "part", "speed", "temp"},
     ", PRESET_DEFS.part, PRESET_DEFS.speed, PRESET_DEFS.temp"},
    {"speed, temp",
     {"", "part", "speed", " temp"},
     ", PRESET_DEFS.part, PRESET_DEFS.speed, PRESET_DEFS. temp"},
    {"a,,b,",
     {"", "part", "a", "", "b", ""},
     ", PRESET_DEFS.part, PRESET_DEFS.a, PRESET_DEFS., PRESET_DEFS.b, PRESET_DEFS."},
    {"part", {"", "part", "part"}, ", PRESET_DEFS.part, PRESET_DEFS.part"},
};

class FieldsTest : public testrun::RunFixture, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(FieldsTest, ListFragmentAndCount) {
  const auto& c = GetParam();
  // The CFG gets a Project section; the entry, when present, is added as its own line.
  std::string cfg = "[Project]\r\nValidMachines=ALL\r\n";
  if (c.entry) cfg += std::string("DataBaseAdditionalFields=") + c.entry + "\r\n";
  env.PutFile(testrun::kCfg, cfg);
  EXPECT_EQ(settings::GetAdditionalFieldsMDB(state), c.fields);
  // Stores list, fragment and count in the state, which the next three checks read back.
  settings::GetAddFields(state);
  EXPECT_EQ(state.AdditionalFields, c.fields);
  EXPECT_EQ(state.AdditionalFieldsSql, c.sql);
  // The count leaves out the empty first slot: speed,temp gives four items and a count of 3.
  EXPECT_EQ(state.AdditionalFieldsCount, static_cast<std::int16_t>(c.fields.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Entries, FieldsTest, ::testing::ValuesIn(kFieldsCases),
                         [](const auto& info) {
                           return testsupport::NumberedTestName(
                               info.index, info.param.entry ? info.param.entry : "no entry");
                         });

}  // namespace
