// The pager's write half and the page allocator on copies of Access files:
// pending pages, commit, discard, free pages from the global usage map,
// released pages, read-only files and failed writes that must leave the file
// as it was.

#include <gtest/gtest.h>

#include <set>

#include "mdb/base/errors.h"
#include "mdb/base/page_kind.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/free_pages.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/support/write_copy.h"
#include "platform/faulty_env.h"
#include "support/failure_matchers.h"

namespace {

using mdbtest::WritableCopy;

std::byte B(int v) {
  return static_cast<std::byte>(v);
}

class PagerWrite : public ::testing::Test {
 protected:
  void SetUp() override { ORLIX_REQUIRE_DIR(testsupport::AccessDataDir()); }
};

TEST_F(PagerWrite, PendingChangesAreReadAtOnceAndDiscardedWithoutCommit) {
  WritableCopy copy("empty2000.mdb");
  const std::string before = copy.Bytes();
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  {
    mdb::WriteScope scope(*pager);
    pager->Modify(5)[100] = B(0xAB);
    EXPECT_EQ(pager->Read(5, 0)->at(100), B(0xAB));
    EXPECT_TRUE(pager->pending());
  }
  EXPECT_FALSE(pager->pending());
  EXPECT_NE(pager->Read(5, 0)->at(100), B(0xAB));
  EXPECT_EQ(copy.Bytes(), before);
  EXPECT_EQ(pager->generation(), 0u);
}

TEST_F(PagerWrite, CommitWritesThePagesAndRaisesTheGeneration) {
  WritableCopy copy("empty2000.mdb");
  std::string expected = copy.Bytes();
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  {
    mdb::WriteScope scope(*pager);
    pager->Modify(7)[10] = B(0x5A);
    pager->Modify(3)[4000] = B(0xA5);
    scope.Commit();
  }
  expected[7 * 4096 + 10] = '\x5A';
  expected[3 * 4096 + 4000] = '\xA5';
  EXPECT_EQ(copy.Bytes(), expected);
  EXPECT_EQ(pager->generation(), 1u);
  EXPECT_FALSE(pager->pending());
}

TEST_F(PagerWrite, NestedScopesCommitOnlyWithTheOutermost) {
  WritableCopy copy("empty2000.mdb");
  const std::string before = copy.Bytes();
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  {
    mdb::WriteScope outer(*pager);
    {
      mdb::WriteScope inner(*pager);
      pager->Modify(4)[20] = B(1);
      inner.Commit();
    }
    EXPECT_EQ(copy.Bytes(), before);
    EXPECT_TRUE(pager->pending());
  }
  EXPECT_EQ(copy.Bytes(), before);
}

// test2V2000.mdb lists pages 18, 34 ... 52, 61 and 63 as free in page 1.
TEST_F(PagerWrite, AllocateTakesFreePagesBeforeTheFileGrows) {
  WritableCopy copy("test2V2000.mdb");
  const std::size_t size_before = copy.Bytes().size();
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  std::set<std::uint32_t> taken;
  {
    mdb::WriteScope scope(*pager);
    for (int i = 0; i < 22; ++i) {
      std::uint32_t page = mdb::AllocatePage(*pager);
      EXPECT_LT(page, 64u);
      EXPECT_TRUE(taken.insert(page).second) << "page " << page << " given twice";
      for (std::byte b : *pager->Read(page, 0)) ASSERT_EQ(b, B(0));
    }
    EXPECT_EQ(taken.count(18), 1u);
    EXPECT_EQ(taken.count(63), 1u);
    EXPECT_EQ(mdb::AllocatePage(*pager), 64u);  // no free page left: appended
    scope.Commit();
  }
  EXPECT_EQ(copy.Bytes().size(), size_before + 4096);
  auto reopened = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kRead);
  EXPECT_EQ(mdb::FindFreePage(*reopened), std::nullopt);
}

TEST_F(PagerWrite, AppendedPagesAreMarkedUsedAndDroppedOnDiscard) {
  WritableCopy copy("empty2000.mdb");
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  const std::uint32_t pages = pager->page_count();
  {
    mdb::WriteScope scope(*pager);
    EXPECT_EQ(mdb::AllocatePage(*pager), pages);
    EXPECT_EQ(mdb::AllocatePage(*pager), pages + 1);
    EXPECT_EQ(pager->page_count(), pages + 2);
  }
  EXPECT_EQ(pager->page_count(), pages);
  EXPECT_THROW(pager->Read(pages, 0), platform::Failure);
  {
    mdb::WriteScope scope(*pager);
    EXPECT_EQ(mdb::AllocatePage(*pager), pages);
    scope.Commit();
  }
  EXPECT_EQ(copy.Bytes().size(), std::size_t{pages + 1} * 4096);
  EXPECT_EQ(mdb::FindFreePage(*pager), std::nullopt);
}

TEST_F(PagerWrite, AReleasedPageIsBlankAndGivenOutAgain) {
  for (const char* sample : {"empty2000.mdb", "testV1997.mdb"}) {
    SCOPED_TRACE(sample);
    WritableCopy copy(sample);
    auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
    const std::uint32_t size = pager->format().page_size;
    std::uint32_t page = 0;
    {
      mdb::WriteScope scope(*pager);
      page = mdb::AllocatePage(*pager);
      pager->Modify(page)[0] = B(0x01);
      scope.Commit();
    }
    {
      mdb::WriteScope scope(*pager);
      mdb::ReleasePage(*pager, page);
      scope.Commit();
    }
    EXPECT_EQ(mdbtest::PageOf(copy.Bytes(), page, size), std::string(size, '\0'));
    auto reopened =
        mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
    mdb::WriteScope scope(*reopened);
    EXPECT_EQ(mdb::AllocatePage(*reopened), page);
  }
}

// An inline global map covers 512 pages (Jet 4); growing past it turns it
// into a reference map (its bitmap page taken from the end of the file):
// no page in use is ever offered as free, and pages freed anywhere are
// offered again.
TEST_F(PagerWrite, GrowingPastTheGlobalMapRangeKeepsEveryPage) {
  WritableCopy copy("empty2000.mdb");
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  std::uint32_t last = 0;
  {
    mdb::WriteScope scope(*pager);
    for (int i = 0; i < 700; ++i) last = mdb::AllocatePage(*pager);
    scope.Commit();
  }
  EXPECT_EQ(last, 24u + 700u);  // one page more: the map's bitmap page
  auto reopened = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  EXPECT_EQ(mdb::FindFreePage(*reopened), std::nullopt);
  mdb::WriteScope scope(*reopened);
  mdb::ReleasePage(*reopened, 700);
  mdb::ReleasePage(*reopened, 30);
  EXPECT_EQ(mdb::FindFreePage(*reopened), 30u);
  EXPECT_EQ(mdb::AllocatePage(*reopened), 30u);
  EXPECT_EQ(mdb::AllocatePage(*reopened), 700u);
  EXPECT_EQ(mdb::AllocatePage(*reopened), 725u);
}

TEST_F(PagerWrite, AReadOnlyFileRefusesEveryChangeWith3027) {
  WritableCopy copy("empty2000.mdb");
  copy.env.SetReadOnly(WritableCopy::kPath, true);
  const std::string before = copy.Bytes();
  auto pager = mdb::Database::OpenPager(copy.env, WritableCopy::kPath, mdb::Access::kReadWrite);
  EXPECT_FALSE(pager->writable());
  const auto refused =
      testsupport::ThrowsFailureFrom(platform::err::kReadOnly, "mdb", ::testing::_);
  EXPECT_THAT([&] { pager->Modify(3); }, refused);
  EXPECT_THAT([&] { mdb::AllocatePage(*pager); }, refused);
  EXPECT_THAT([&] { mdb::ReleasePage(*pager, 5); }, refused);
  EXPECT_THAT([&] { pager->Append(); }, refused);
  EXPECT_THAT([&] { pager->Clear(5); }, refused);
  EXPECT_THAT([&] { pager->Commit(); }, refused);
  EXPECT_EQ(copy.Bytes(), before);
}

// One operation changes pages inside the file and appends two; whichever of
// its writes fails, the file keeps its old bytes and size and the failure is
// reported as it was raised.
TEST_F(PagerWrite, AFailedWriteLeavesTheFileAsItWas) {
  bool committed = false;
  int failing = 1;
  for (; !committed; ++failing) {
    SCOPED_TRACE("failing write " + std::to_string(failing));
    WritableCopy copy("test2V2000.mdb");
    const std::string before = copy.Bytes();
    platform::FaultyEnv faulty(copy.env);
    auto pager = mdb::Database::OpenPager(faulty, WritableCopy::kPath, mdb::Access::kReadWrite);
    mdb::WriteScope scope(*pager);
    pager->Modify(2)[300] = B(0x77);
    pager->Modify(40)[0] = B(0x01);
    mdb::ReleasePage(*pager, 61);
    while (pager->page_count() < 66) mdb::AllocatePage(*pager);
    faulty.FailWrite(failing, platform::err::kDiskFull);
    try {
      scope.Commit();
      committed = true;
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), platform::err::kNotEnoughSpace);
      EXPECT_EQ(failure.source(), "mdb");
      EXPECT_FALSE(copy.env.FileBytes(mdb::JournalPathFor(WritableCopy::kPath)));
      EXPECT_EQ(copy.Bytes(), before);
      EXPECT_FALSE(pager->pending());
      EXPECT_EQ(pager->page_count(), 64u);
      EXPECT_EQ(pager->generation(), 0u);
    }
    ASSERT_LT(failing, 100) << "the commit never succeeded";
  }
  // The journal (its header and the 24 pages overwritten: pages 1 and 2 and
  // the 22 free pages, 40 and 61 among them), then those pages and two
  // appended pages: 51 writes, so the 52nd attempt was the first to pass.
  EXPECT_EQ(failing - 1, 52);
}

}  // namespace
