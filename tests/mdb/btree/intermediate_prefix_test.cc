// Intermediate index pages of a Jet 3 file are written as Access writes
// them: their entries whole, with no prefix shared with the page's first
// entry, even where every key on the page begins alike. The tree still
// finds every key through them (a unique index refuses each key again) and
// the file checks clean.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "platform/error.h"
#include "platform/memory_env.h"

namespace {

constexpr const char* kPath = "/tree.mdb";
constexpr std::size_t kPageSize = 2048;
constexpr std::size_t kPrefixLengthAt = 20;  // one byte in Jet 3
constexpr std::size_t kMaskAt = 22;
constexpr std::size_t kMaskBytes = 226;
constexpr unsigned char kIntermediatePage = 0x03;
constexpr int kRows = 600;

std::string KeyText(int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "every key of this index begins alike %05d", n);
  return buf;
}

std::size_t EntryCount(const std::string& file, std::size_t page) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < kMaskBytes; ++i)
    count += std::popcount(static_cast<unsigned char>(file[page + kMaskAt + i]));
  return count;
}

TEST(Jet3IntermediatePages, ShareNoPrefixAndStillLeadToEveryKey) {
  platform::MemoryEnv env;
  mdb::Database::Create(env, kPath, mdb::JetVersion::kJet3);
  mdb::Database db = mdb::Database::Open(env, kPath, mdb::Access::kReadWrite);
  mdb::ColumnDesign name;
  name.name = "Name";
  name.type = mdb::ColumnType::kText;
  name.size = 60;
  db.CreateTable({"Tags", {name}, {{"ByName", {{"Name", true}}, false, true, false}}});
  mdb::Table table = db.OpenTable("Tags");
  db.BeginTransaction();
  for (int n = 0; n < kRows; ++n) table.Insert({mdb::Text{KeyText(n)}});
  db.CommitTransaction();

  const std::string file = *env.FileBytes(kPath);
  std::size_t intermediate = 0;
  for (std::size_t page = kPageSize; page + kPageSize <= file.size(); page += kPageSize) {
    if (static_cast<unsigned char>(file[page]) != kIntermediatePage) continue;
    ++intermediate;
    EXPECT_GE(EntryCount(file, page), 2u) << "page " << page / kPageSize;
    EXPECT_EQ(file[page + kPrefixLengthAt], 0) << "page " << page / kPageSize;
  }
  EXPECT_GT(intermediate, 0u) << "the index is too small to have intermediate pages";

  for (int n : {0, 1, kRows / 3, kRows / 2, kRows - 2, kRows - 1}) {
    try {
      table.Insert({mdb::Text{KeyText(n)}});
      ADD_FAILURE() << "key " << n << " was not found in the index";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), 3022) << "key " << n;
    }
  }
  for (const mdb::Finding& finding : mdb::CheckDatabase(db))
    ADD_FAILURE() << finding.object << ": page " << finding.page << ": " << finding.problem;
}

}  // namespace
