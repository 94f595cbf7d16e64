// The consistency check on files Access wrote: every shared sample is clean,
// which also proves that our key encoder makes byte for byte every index key
// Access stored (the check compares each entry with the key of its row, the
// catalog's own name index and Date/Time keys included); and damage of each
// kind is found and named with its object and page.

#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/pages/header_mask.h"
#include "mdb/pages/index_node.h"
#include "mdb/support/write_copy.h"
#include "platform/memory_env.h"

namespace {

namespace fs = std::filesystem;

std::string Describe(const std::vector<mdb::Finding>& findings) {
  std::string out;
  for (const auto& f : findings) {
    out += f.object + " page " + std::to_string(f.page) + ": " +
           std::string(mdb::FindingKindName(f.kind)) + ": " + f.problem + "\n";
  }
  return out;
}

// testV2000.mdb holds hundreds of long-value and empty pages that no table
// owns and the free-page map does not list: what Access leaves after deleting
// rows until the file is compacted. They are its only findings.
bool LeftUncompacted(const std::string& sample) {
  return sample == "testV2000.mdb";
}

TEST(ConsistencyCheck, EveryAccessSampleIsClean) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(testsupport::AccessDataDir())) {
    if (entry.path().extension() != ".mdb") continue;
    std::string sample = entry.path().filename().string();
    SCOPED_TRACE(sample);
    mdbtest::WritableCopy copy(sample);
    mdb::Database db = copy.Open(mdb::Access::kRead);
    std::vector<mdb::Finding> findings = mdb::CheckDatabase(db);
    if (LeftUncompacted(sample)) {
      EXPECT_FALSE(findings.empty());
      std::erase_if(findings, [](const mdb::Finding& f) {
        return f.kind == mdb::FindingKind::kUnaccountedPage && f.object == "database";
      });
    }
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no .mdb file in the shared folder";
}

// A copy of testV2000.mdb with one change made to its bytes.
struct Damage {
  const char* what;
  std::function<void(std::string& file, mdb::Database& db)> apply;
  mdb::FindingKind expected;
  std::string object;
};

constexpr std::uint32_t kPage = 4096;

std::uint32_t FirstLeafOf(mdb::Database& db, const std::string& table) {
  mdb::Table t = db.OpenTable(table);
  std::uint32_t page = t.definition().physical_indexes.at(0).root_page;
  for (int depth = 0; depth < 8; ++depth) {
    mdb::PageRef bytes = db.pager().Read(page, 0);
    if (std::to_integer<int>((*bytes)[0]) == 0x04) return page;  // a leaf
    mdb::IndexNode node = mdb::ParseIndexNode(db.pager().View(bytes, page), db.format());
    page = node.entries.at(0).child;
  }
  return page;
}

TEST(ConsistencyCheck, NamesEachKindOfDamage) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Damage cases[] = {
      {"a page past the end that nothing owns",
       [](std::string& file, mdb::Database&) {
         std::string page(kPage, '\0');
         page[0] = 0x01;
         page[1] = 0x01;
         file += page;
       },
       mdb::FindingKind::kUnaccountedPage, "database"},
      {"a table definition overwritten",
       [](std::string& file, mdb::Database& db) {
         std::uint32_t page = db.Find("Table1").table_page;
         std::memset(file.data() + std::size_t{page} * kPage, 0, kPage);
       },
       mdb::FindingKind::kCatalogId, "Table1"},
      {"an index key byte changed",
       [](std::string& file, mdb::Database& db) {
         std::uint32_t leaf = FirstLeafOf(db, "MSysObjects");
         mdb::IndexNode node =
             mdb::ParseIndexNode(db.pager().View(db.pager().Read(leaf, 0), leaf), db.format());
         // The first entry is stored whole; lowering its last key byte keeps
         // the entries rising but makes the key differ from its row's.
         std::size_t last_key_byte =
             db.format().index_first_entry() + node.entries.at(0).key.size() - 1;
         char& byte = file[std::size_t{leaf} * kPage + last_key_byte];
         byte = static_cast<char>(byte == 0 ? 1 : byte - 1);
       },
       mdb::FindingKind::kIndexKey, "MSysObjects"},
      // Swedish/Finnish: a sort order Jet writes, whose text keys the key
      // encoder does not make; the keys are findings, the check goes on.
      {"the header's sort order one the key encoder does not know",
       [](std::string& file, mdb::Database& db) {
         std::span<std::byte> page0(reinterpret_cast<std::byte*>(file.data()), kPage);
         mdb::ToggleHeaderMask(db.format(), page0);
         file[0x6E] = static_cast<char>(1053 & 0xFF);
         file[0x6F] = static_cast<char>(1053 >> 8);
         mdb::ToggleHeaderMask(db.format(), page0);
       },
       mdb::FindingKind::kIndexKey, "MSysObjects"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    mdbtest::WritableCopy copy("testV2000.mdb");
    std::string file = copy.Bytes();
    {
      mdb::Database db = copy.Open(mdb::Access::kRead);
      c.apply(file, db);
    }
    platform::MemoryEnv env;
    env.PutFile("/d.mdb", file);
    mdb::Database damaged = mdb::Database::Open(env, "/d.mdb");
    std::vector<mdb::Finding> findings = mdb::CheckDatabase(damaged);
    bool named = false;
    for (const auto& f : findings) named |= f.kind == c.expected && f.object == c.object;
    EXPECT_TRUE(named) << Describe(findings);
  }
}

}  // namespace
