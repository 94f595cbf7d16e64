// The free-space boundary of a data page: a row that leaves exactly zero
// free bytes still fits, one byte more does not, both for a new row and for
// a row that grows in place; placed in a table, such a row lands on the page
// it fills.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "mdb/base/byte_view.h"
#include "mdb/base/format.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/data_page.h"
#include "mdb/pages/data_page_writer.h"
#include "mdb/table/row_placement.h"
#include "platform/memory_env.h"

namespace {

constexpr std::uint32_t kOwnerPage = 2;
constexpr std::size_t kFreeSpaceField = 2;  // bytes 2-3 of a data page
constexpr std::size_t kRowTableEntry = 2;   // bytes per row in the row table

mdb::PageRow RowOf(std::size_t size, std::byte fill) {
  return mdb::PageRow{0, std::vector<std::byte>(size, fill)};
}

// Bytes a page of the format has for rows and their row-table entries.
std::size_t RowSpace(const mdb::Format& format) {
  return format.page_size - format.data_row_table;
}

std::uint16_t StoredFreeSpace(const mdb::PageBuffer& page) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(page[kFreeSpaceField]) |
                                    std::to_integer<unsigned>(page[kFreeSpaceField + 1]) << 8);
}

class DataPageFreeSpace : public ::testing::TestWithParam<const mdb::Format*> {
 protected:
  const mdb::Format& format() const { return *GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Formats, DataPageFreeSpace,
                         ::testing::Values(&mdb::kJet3Format, &mdb::kJet4Format),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(DataPageFreeSpace, NewRowThatLeavesNoByteFreeStillFits) {
  const std::size_t first = 100;
  mdb::DataPageRows rows(format(), kOwnerPage);
  rows.Append(RowOf(first, std::byte{0x11}));
  const std::size_t exact = RowSpace(format()) - (first + kRowTableEntry) - kRowTableEntry;

  EXPECT_TRUE(rows.CanAppend(exact));
  EXPECT_FALSE(rows.CanAppend(exact + 1));

  rows.Append(RowOf(exact, std::byte{0x22}));
  EXPECT_EQ(rows.FreeSpace(), 0);
  EXPECT_FALSE(rows.CanAppend(0));

  // Laid out, the page says zero bytes free and gives both rows back whole.
  mdb::PageBuffer page(format().page_size);
  rows.Write(page);
  EXPECT_EQ(StoredFreeSpace(page), 0);
  const mdb::DataPageRows read = mdb::DataPageRows::Read(mdb::ByteView(page, {}), format());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.row(0).bytes, RowOf(first, std::byte{0x11}).bytes);
  EXPECT_EQ(read.row(1).bytes, RowOf(exact, std::byte{0x22}).bytes);
}

TEST_P(DataPageFreeSpace, RowThatGrowsToLeaveNoByteFreeStillFits) {
  mdb::DataPageRows rows(format(), kOwnerPage);
  rows.Append(RowOf(40, std::byte{0x11}));
  rows.Append(RowOf(60, std::byte{0x22}));
  const std::size_t exact = RowSpace(format()) - 2 * kRowTableEntry - 60;

  EXPECT_TRUE(rows.CanReplace(0, exact));
  EXPECT_FALSE(rows.CanReplace(0, exact + 1));

  rows.Replace(0, RowOf(exact, std::byte{0x33}));
  EXPECT_EQ(rows.FreeSpace(), 0);
  mdb::PageBuffer page(format().page_size);
  rows.Write(page);
  EXPECT_EQ(StoredFreeSpace(page), 0);
  const mdb::DataPageRows read = mdb::DataPageRows::Read(mdb::ByteView(page, {}), format());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.row(0).bytes.size(), exact);
  EXPECT_EQ(read.row(1).bytes, RowOf(60, std::byte{0x22}).bytes);
}

// The bytes left free on a data page (rows and row table aside).
std::ptrdiff_t FreeBytes(mdb::Pager& pager, std::uint32_t page) {
  const mdb::PageRef buffer = pager.Read(page, page);
  return mdb::DataPageRows::Read(pager.View(buffer, page), pager.format()).FreeSpace();
}

bool IsOverflowPointer(mdb::Pager& pager, mdb::RowPointer at) {
  const mdb::PageRef buffer = pager.Read(at.page, at.page);
  const mdb::DataPageRows rows =
      mdb::DataPageRows::Read(pager.View(buffer, at.page), pager.format());
  return (rows.row(at.row).flags & mdb::kRowOverflowFlag) != 0;
}

TEST_P(DataPageFreeSpace, TableRowsThatFillThePageExactlyStayOnIt) {
  platform::MemoryEnv env;
  env.AddFolder("/data");
  const mdb::JetVersion version = format().jet4() ? mdb::JetVersion::kJet4 : mdb::JetVersion::kJet3;
  mdb::Database db = mdb::Database::Create(env, "/data/rows.mdb", version);
  mdb::ColumnDesign id;
  id.name = "ID";
  id.type = mdb::ColumnType::kLong;
  db.CreateTable({"Rows", {id}, {}});
  const mdb::TableDefinition table = db.OpenTable("Rows").definition();
  mdb::Pager& pager = db.pager();
  // Raw row bytes: placement looks at their size only. Nothing is committed.
  mdb::WriteScope scope(pager);

  const mdb::RowPointer first = mdb::PlaceRow(pager, table, RowOf(100, std::byte{1}).bytes, 0);
  const auto room = static_cast<std::size_t>(FreeBytes(pager, first.page)) - kRowTableEntry;
  const mdb::RowPointer filling = mdb::PlaceRow(pager, table, RowOf(room, std::byte{2}).bytes, 0);
  EXPECT_EQ(filling.page, first.page);
  EXPECT_EQ(FreeBytes(pager, first.page), 0);
  const mdb::RowPointer next = mdb::PlaceRow(pager, table, RowOf(1, std::byte{3}).bytes, 0);
  EXPECT_NE(next.page, first.page);

  // A row that grows by exactly the bytes still free on its page stays in
  // place, with no pointer to a moved row.
  const mdb::RowPointer grower = mdb::PlaceRow(pager, table, RowOf(50, std::byte{4}).bytes, 0);
  ASSERT_EQ(grower.page, next.page);
  const std::size_t grown = 50 + static_cast<std::size_t>(FreeBytes(pager, next.page));
  mdb::RewriteRow(pager, table, grower, RowOf(grown, std::byte{5}).bytes);
  EXPECT_FALSE(IsOverflowPointer(pager, grower));
  EXPECT_EQ(FreeBytes(pager, next.page), 0);
}

}  // namespace
