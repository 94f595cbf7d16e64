// The temporary files of one-step replacements: which names are ours, and
// the removal of those a killed run left beside their target.

#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/faulty_env.h"
#include "platform/memory_env.h"

namespace platform {
namespace {

TEST(TemporaryName, OnlyNamesMadeForTheTargetAreOurs) {
  const std::string target = "316_Orlix.mdb";
  EXPECT_EQ(TemporaryNameFor(target, "4242-17-0"), ".316_Orlix.mdb.tmp-4242-17-0");
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {".316_Orlix.mdb.tmp-4242-17-0", true}, {".316_Orlix.mdb.tmp-9", true},
      {".316_Orlix.mdb.tmp-", false},          // nothing unique after the marker
      {".316_Orlix.mdb.tmp-12ab", false},      // not digits and dashes
      {"316_Orlix.mdb.tmp-1", false},          // no leading dot
      {".316_orlix.mdb.tmp-1", false},         // another letter case: another target
      {".316_Orlix_Source.mdb.tmp-1", false},  // the temporary of another file
      {".316_Orlix.mdb.bak-1", false},        {"316_Orlix.mdb", false},
      {"~316_Orlix.mdb.1.2.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryNameFor(c.name, target), c.ours) << c.name;
  EXPECT_FALSE(IsTemporaryNameFor(".tmp-1", ""));
}

class LeftoverTemporaries : public ::testing::Test {
 protected:
  LeftoverTemporaries() : env_('\\') {
    for (const char* name : kFiles) env_.PutFile(std::string(kUnit) + name, "x");
  }
  static constexpr char kUnit[] = "D:\\Plant\\316_Orlix\\";
  static constexpr const char* kFiles[] = {"316_Orlix.mdb",
                                           ".316_Orlix.mdb.tmp-11-22-0",
                                           ".316_Orlix.mdb.tmp-33-44-1",
                                           ".316_Orlix_Source.mdb.tmp-5-6-0",
                                           "316_Orlix_Source.mdb",
                                           "notes.tmp"};
  MemoryEnv env_;
};

TEST_F(LeftoverTemporaries, AreRemovedForTheirTargetOnly) {
  EXPECT_EQ(RemoveLeftoverTemporaries(env_, "d:\\plant\\316_orlix\\316_ORLIX.mdb"), 2);
  EXPECT_EQ(env_.FilePaths(),
            (std::vector<std::string>{"D:\\Plant\\316_Orlix\\.316_Orlix_Source.mdb.tmp-5-6-0",
                                      "D:\\Plant\\316_Orlix\\316_Orlix.mdb",
                                      "D:\\Plant\\316_Orlix\\316_Orlix_Source.mdb",
                                      "D:\\Plant\\316_Orlix\\notes.tmp"}));
}

// What cannot be listed or removed stays and stops nothing.
TEST_F(LeftoverTemporaries, ThatCannotBeRemovedStay) {
  env_.SetReadOnly(std::string(kUnit) + ".316_Orlix.mdb.tmp-11-22-0", true);
  FaultyEnv faulty(env_);
  faulty.MakeReadOnly(std::string(kUnit) + ".316_Orlix.mdb.tmp-33-44-1");
  EXPECT_EQ(RemoveLeftoverTemporaries(faulty, std::string(kUnit) + "316_Orlix.mdb"), 0);
  EXPECT_EQ(env_.FilePaths().size(), std::size(kFiles));
  EXPECT_EQ(RemoveLeftoverTemporaries(env_, "D:\\Plant\\Missing\\316_Orlix.mdb"), 0);
  EXPECT_EQ(RemoveLeftoverTemporaries(env_, "316_Orlix.mdb"), 0);
}

}  // namespace
}  // namespace platform
