// The rollback journal at open: a whole journal of the file is put back and
// removed; a damaged, cut, lengthened or foreign one is never applied; a
// read-only open refuses a file whose journal would have to be put back.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "mdb/consistency_check.h"
#include "mdb/database.h"
#include "mdb/pager/rollback_journal.h"
#include "platform/memory_env.h"
#include "support/failure_matchers.h"

namespace {

constexpr char kPath[] = "/data/plant.mdb";
constexpr std::uint32_t kPageSize = 4096;

// A database before and after one insert, and the journal that the insert's
// commit writes: the state of a commit cut short after its pages reached
// the file, before the journal was removed.
class CutCommit : public ::testing::Test {
 protected:
  CutCommit() {
    disk.AddFolder("/data");
    {
      mdb::Database db = mdb::Database::Create(disk, kPath, mdb::JetVersion::kJet4);
      mdb::TableDesign design;
      design.name = "Items";
      design.columns = {{.name = "ID", .type = mdb::ColumnType::kLong}};
      db.CreateTable(design);
    }
    before = *disk.FileBytes(kPath);
    {
      mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
      for (std::int32_t id = 0; id < 700; ++id) db.OpenTable("Items").Insert({id});
    }
    after = *disk.FileBytes(kPath);
    content.page_size = kPageSize;
    content.database_size = before.size();
    content.first_page_crc = mdb::PageCrc(Page(before, 0));
    for (std::uint32_t page = 0; page * kPageSize < before.size(); ++page) {
      if (before.substr(page * kPageSize, kPageSize) != after.substr(page * kPageSize, kPageSize)) {
        const auto bytes = Page(before, page);
        content.pages.push_back(
            mdb::OriginalPage{page, std::make_shared<mdb::PageBuffer>(bytes.begin(), bytes.end())});
      }
    }
  }

  static std::span<const std::byte> Page(const std::string& file, std::uint32_t page) {
    return std::span(reinterpret_cast<const std::byte*>(file.data()) + page * kPageSize, kPageSize);
  }

  // Leaves the journal of the insert beside the file holding its result.
  std::string LeaveJournal() {
    const std::string journal = mdb::JournalPathFor(kPath);
    mdb::OpenJournal::Write(mdb::JournalSite{&disk, journal}, content);  // never finished
    return journal;
  }

  platform::MemoryEnv disk;
  std::string before;
  std::string after;
  mdb::JournalContent content;
};

TEST_F(CutCommit, AWholeJournalIsPutBackAtOpenAndRemoved) {
  ASSERT_GT(after.size(), before.size()) << "the insert must grow the file";
  ASSERT_GE(content.pages.size(), 2u);
  const std::string journal = LeaveJournal();
  mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
  EXPECT_TRUE(*disk.FileBytes(kPath) == before);
  EXPECT_FALSE(disk.FileBytes(journal));
  EXPECT_TRUE(mdb::CheckDatabase(db).empty());
  EXPECT_TRUE(db.OpenTable("Items").ReadAll().empty());
}

TEST_F(CutCommit, AReadOnlyOpenRefusesAFileWithAJournalToPutBack) {
  const std::string journal = LeaveJournal();
  EXPECT_THAT(
      [&] { mdb::Database::Open(disk, kPath, mdb::Access::kRead); },
      testsupport::ThrowsFailure(platform::err::kCorruptDatabase, ::testing::HasSubstr(journal)));
  EXPECT_TRUE(*disk.FileBytes(kPath) == after);
  disk.SetReadOnly(kPath, true);
  EXPECT_THAT([&] { mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite); },
              testsupport::ThrowsFailure(platform::err::kCorruptDatabase));
}

struct BadJournal {
  const char* name;
  std::function<void(std::string&)> spoil_bytes = {};
  std::function<void(mdb::JournalContent&)> spoil_content = {};  // what it is written for
};

void PrintTo(const BadJournal& b, std::ostream* out) {
  *out << b.name;
}

class JournalNotApplied : public CutCommit, public ::testing::WithParamInterface<BadJournal> {};

TEST_P(JournalNotApplied, IsRemovedAndLeavesTheFileAsItIs) {
  const BadJournal& bad = GetParam();
  if (bad.spoil_content) bad.spoil_content(content);
  const std::string journal = LeaveJournal();
  if (bad.spoil_bytes) {
    std::string bytes = *disk.FileBytes(journal);
    bad.spoil_bytes(bytes);
    disk.PutFile(journal, bytes);
  }
  // A read-only open reads the file as it is.
  EXPECT_NO_THROW(mdb::Database::Open(disk, kPath, mdb::Access::kRead));
  mdb::Database db = mdb::Database::Open(disk, kPath, mdb::Access::kReadWrite);
  EXPECT_TRUE(*disk.FileBytes(kPath) == after);
  EXPECT_FALSE(disk.FileBytes(journal));
  EXPECT_EQ(db.OpenTable("Items").ReadAll().size(), 700u);
}

void FlipByte(std::string& bytes, std::size_t at) {
  bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x40);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalNotApplied,
    ::testing::Values(
        BadJournal{"CutShort", [](std::string& j) { j.pop_back(); }},
        BadJournal{"Lengthened", [](std::string& j) { j.push_back('\0'); }},
        BadJournal{"Empty", [](std::string& j) { j.clear(); }},
        BadJournal{"HeaderByteFlipped", [](std::string& j) { FlipByte(j, 26); }},
        BadJournal{"PageByteFlipped", [](std::string& j) { FlipByte(j, j.size() - 100); }},
        BadJournal{"TornLastPage",
                   [](std::string& j) { std::fill(j.end() - 2048, j.end(), '\x5A'); }},
        BadJournal{"OfAnotherDatabase", {}, [](mdb::JournalContent& c) { c.first_page_crc ^= 1; }},
        BadJournal{
            "OfALargerDatabase",
            {},
            [](mdb::JournalContent& c) { c.database_size = 64 * std::uint64_t{kPageSize}; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
