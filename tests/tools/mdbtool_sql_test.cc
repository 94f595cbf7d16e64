// mdbtool sql: a SELECT through the database interface, written as CSV the
// way export writes a table; statements it does not run and unknown names
// refused with their numbers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_env.h"
#include "sql_query.h"
#include "support/failure_matchers.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

class MdbtoolSql : public ::testing::Test {
 protected:
  // The sample is copied into the in-memory file system, so the tests run against that copy rather
  // than the shared file.
  void SetUp() override {
    ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
    const std::vector<std::byte> bytes =
        testsupport::LoadBytes(testsupport::AccessDataDir() / "testV1997.mdb");
    env_.PutFile(kPath, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::string Run(const std::string& statement) {
    std::ostringstream out;
    mdbtool::RunSqlQuery(env_, kPath, statement, out);
    return out.str();
  }

  static constexpr const char* kPath = "/sample.mdb";
  platform::MemoryEnv env_;
};

TEST_F(MdbtoolSql, SelectsFiltersAndOrdersAsCsv) {
  // Text is written quoted and numbers bare, as export does; a SELECT that matches no row writes
  // the header alone.
  EXPECT_EQ(Run("SELECT A, C FROM Table1 ORDER BY C DESC"),
            "\"A\",\"C\"\n\"abcdefg\",2\n\"a\",0\n");
  EXPECT_EQ(Run("  select * from Table1 where C = 2"),
            "\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\"\n"
            "\"abcdefg\",\"hijklmnop\",2,222,333333333,444.555,\"1974-09-21 00:00:00\",3.5000,1\n");
  EXPECT_EQ(Run("SELECT A FROM Table1 WHERE C = 7"), "\"A\"\n");
}

TEST_F(MdbtoolSql, RefusesOtherStatementsAndUnknownNames) {
  // A word that merely begins with SELECT or DELETE is failure 5; an unknown table is 3078.
  EXPECT_THAT([&] { Run("DELETED FROM Table1"); }, testsupport::ThrowsFailure(5));
  EXPECT_THAT([&] { Run("SELECTED"); }, testsupport::ThrowsFailure(5));
  EXPECT_THAT([&] { Run("SELECT * FROM NoSuchTable"); }, testsupport::ThrowsFailure(3078));
}

}  // namespace
