// A row changed in place gives the page the very bytes that reading its rows,
// changing them and laying them out again gives; a page not in that layout,
// or a change that needs the page laid out again, is refused and left as it
// was.

#include "mdb/table/row_in_place.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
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

// Byte offset in a data page that the "free-space field that is off" case flips; one byte further
// on is the Jet 3 header byte that the third spoil case touches.
constexpr std::size_t kFreeSpaceField = 2;

// Each row body is filled with one byte value. Rows therefore differ by fill, and a byte that
// lands in the wrong row shows up in the comparison.
std::vector<std::byte> Bytes(std::size_t size, std::uint8_t fill) {
  return std::vector<std::byte>(size, std::byte{fill});
}

// The fixture is parameterised by page format. The constructor makes a database of the matching
// Jet version with a one-column table. It then keeps a write scope open and places one 8-byte row,
// so that page_ is a data page of that table. The tests overwrite this page wholesale with Put.
class RowInPlace : public ::testing::TestWithParam<const mdb::Format*> {
 protected:
  RowInPlace() {
    env_.AddFolder("/data");
    // The version follows the parameter so that the database's own format is the one LaidOutPage,
    // RowsOf and Written lay pages out with.
    const mdb::JetVersion version =
        format().jet4() ? mdb::JetVersion::kJet4 : mdb::JetVersion::kJet3;
    db_.emplace(mdb::Database::Create(env_, "/data/rows.mdb", version));
    mdb::ColumnDesign id;
    id.name = "ID";
    id.type = mdb::ColumnType::kLong;
    db_->CreateTable({"Rows", {id}, {}});
    table_ = db_->OpenTable("Rows").definition();
    // The scope opens before PlaceRow, so the placement and every later Put go through the same
    // pending scope for the whole test.
    scope_.emplace(pager());
    // Only the page of the placed row is kept. Its contents are replaced by each test, so the
    // 8-byte row itself is never read.
    page_ = mdb::PlaceRow(pager(), table_, Bytes(8, 1), 0).page;
  }

  const mdb::Format& format() const { return *GetParam(); }
  mdb::Pager& pager() { return db_->pager(); }

  // Rows of 30 bytes, a deleted empty one, a pointer to a moved row and 50
  // bytes, laid out.
  mdb::PageBuffer LaidOutPage() {
    // Four rows: row 0 has 30 bytes, row 1 is deleted and empty, row 2 is a 4-byte pointer to a
    // moved row, and row 3 has 50 bytes. The tests replace row 3 and probe rows 0 to 2 and a row 4
    // that does not exist.
    mdb::DataPageRows rows(format(), table_.page);
    rows.Append({0, Bytes(30, 0x11)});
    rows.Append({mdb::kRowDeletedFlag, {}});
    rows.Append({mdb::kRowOverflowFlag, Bytes(4, 0x22)});
    rows.Append({0, Bytes(50, 0x33)});
    mdb::PageBuffer page(format().page_size);
    rows.Write(page);
    return page;
  }
  void Put(const mdb::PageBuffer& bytes) { pager().Modify(page_) = bytes; }
  // Reads through the pager, so the result includes what Put and the in-place calls left pending
  // in the scope.
  mdb::PageBuffer Page() { return *pager().Read(page_, table_.page); }
  mdb::DataPageRows RowsOf(const mdb::PageBuffer& bytes) {
    return mdb::DataPageRows::Read(mdb::ByteView(bytes, {}), format());
  }
  // Lays the rows out afresh on a new page buffer. These are the "laid out again" bytes that every
  // in-place result is compared with.
  mdb::PageBuffer Written(const mdb::DataPageRows& rows) {
    mdb::PageBuffer page(format().page_size);
    rows.Write(page);
    return page;
  }

  platform::MemoryEnv env_;
  std::optional<mdb::Database> db_;
  mdb::TableDefinition table_;
  // scope_ is declared after db_, so it is destroyed before the database it writes through.
  std::optional<mdb::WriteScope> scope_;
  std::uint32_t page_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Formats, RowInPlace,
                         ::testing::Values(&mdb::kJet3Format, &mdb::kJet4Format),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(RowInPlace, ChangesALaidOutPageAsLayingItOutAgainWould) {
  const mdb::PageBuffer original = LaidOutPage();
  Put(original);
  // The replacement has the same 50 bytes as row 3 and differs only in content, which is the one
  // kind of replace the in-place path accepts.
  ASSERT_TRUE(mdb::ReplaceRowInPlace(pager(), {page_, 3}, table_.page, Bytes(50, 0x44)));
  mdb::DataPageRows expected = RowsOf(original);
  expected.Replace(3, {0, Bytes(50, 0x44)});
  EXPECT_EQ(Page(), Written(expected));

  // Appends once as a live row and once as a deleted row. The row number returned must be the
  // count before the append, that is, the new last row.
  for (const std::uint16_t flags : {std::uint16_t{0}, mdb::kRowDeletedFlag}) {
    const mdb::PageBuffer before = Page();
    ASSERT_EQ(mdb::AppendRowInPlace(pager(), page_, table_.page, Bytes(20, 0x55), flags),
              std::optional<std::uint16_t>(RowsOf(before).size()));
    mdb::DataPageRows appended = RowsOf(before);
    appended.Append({flags, Bytes(20, 0x55)});
    EXPECT_EQ(Page(), Written(appended));
  }

  // A row that fills the page to its last byte still goes in; one more does not.
  const mdb::DataPageRows rows = RowsOf(Page());
  // The free space DataPageRows reports is the largest body that still fits. room + 1 bytes must
  // be refused and leave the page as it was, while room bytes must go in exactly as a relayout
  // would place them.
  const auto room = static_cast<std::size_t>(rows.FreeSpace(0, 1));
  const mdb::PageBuffer full_before = Page();
  EXPECT_FALSE(mdb::AppendRowInPlace(pager(), page_, table_.page, Bytes(room + 1, 0x66), 0));
  EXPECT_EQ(Page(), full_before);
  ASSERT_TRUE(mdb::AppendRowInPlace(pager(), page_, table_.page, Bytes(room, 0x66), 0));
  mdb::DataPageRows filled = RowsOf(full_before);
  filled.Append({0, Bytes(room, 0x66)});
  EXPECT_EQ(Page(), Written(filled));
}

TEST_P(RowInPlace, RefusesChangesThatNeedTheRowsLaidOutAgain) {
  const mdb::PageBuffer original = LaidOutPage();
  Put(original);
  struct Case {
    const char* what;
    std::uint16_t row;
    std::size_t size;
  };
  // Row 0 holds 30 bytes, so 31 changes its size. Row 2 keeps its 4-byte size but is a moved-row
  // pointer. Rows run 0 to 3, so row 4 is missing.
  for (const Case& c : {Case{"another size", 0, 31}, Case{"a deleted row", 1, 0},
                        Case{"a pointer to a moved row", 2, 4}, Case{"no such row", 4, 8}}) {
    EXPECT_FALSE(mdb::ReplaceRowInPlace(pager(), {page_, c.row}, table_.page, Bytes(c.size, 9)))
        << c.what;
    EXPECT_EQ(Page(), original) << c.what;
  }
  mdb::DataPageRows many(format(), table_.page);
  // Fills the row table with kMaxRowsPerPage deleted empty rows. Byte space remains, but no row
  // number is free, so the append must be refused.
  for (std::size_t i = 0; i < mdb::kMaxRowsPerPage; ++i) many.Append({mdb::kRowDeletedFlag, {}});
  Put(Written(many));
  EXPECT_FALSE(mdb::AppendRowInPlace(pager(), page_, table_.page, Bytes(1, 9), 0));
  EXPECT_EQ(Page(), Written(many));
}

TEST_P(RowInPlace, LeavesAPageNotLaidOutToTheRowList) {
  const mdb::PageBuffer laid_out = LaidOutPage();
  const std::size_t table = format().data_row_table;
  // Decodes a little-endian row-table entry. The low 13 bits (high byte masked with 0x1F) give the
  // offset. For example, bytes 0x34, 0xE1 give 0x34 | 0x01 << 8 = 0x134.
  const auto row_start = [&](std::size_t row) {
    return std::to_integer<std::size_t>(laid_out[table + row * 2]) |
           (std::to_integer<std::size_t>(laid_out[table + row * 2 + 1]) & 0x1F) << 8;
  };
  struct Case {
    const char* what;
    std::function<void(mdb::PageBuffer&)> spoil;
  };
  const Case cases[] = {
      {"a byte left in the free space",
       [&](mdb::PageBuffer& p) { p[row_start(3) - 1] = std::byte{7}; }},
      {"a free-space field that is off",
       [&](mdb::PageBuffer& p) { p[kFreeSpaceField] ^= std::byte{1}; }},
      {"a byte of the Jet 4 header beyond the owner (the free-space field in Jet 3)",
       [&](mdb::PageBuffer& p) {
         // Formats whose row count sits beyond byte 8 get byte 8 flipped. The others get byte 3
         // flipped, the second byte of the free-space field.
         p[format().data_row_count > 8 ? 8 : kFreeSpaceField + 1] ^= std::byte{0x10};
       }},
      {"a row-table bit beside offset and flags",
       [&](mdb::PageBuffer& p) { p[table + 1] |= std::byte{0x20}; }},
      {"a gap between two rows",
       [&](mdb::PageBuffer& p) {
         // Row 0 starts one byte lower: its bytes no longer reach the page's end.
         const std::size_t start = row_start(0) - 1;
         // Rewrites row 0's entry with the lowered offset and no flag bits, which matches row 0 as
         // LaidOutPage wrote it with flags 0.
         p[table] = static_cast<std::byte>(start & 0xFF);
         p[table + 1] = static_cast<std::byte>(start >> 8);
       }},
      {"not a data page", [&](mdb::PageBuffer& p) { p[0] = std::byte{2}; }},
  };
  // Each case starts from a fresh copy of the laid-out page. Both in-place calls must refuse it
  // and leave the spoilt bytes untouched.
  for (const Case& c : cases) {
    mdb::PageBuffer spoilt = laid_out;
    c.spoil(spoilt);
    Put(spoilt);
    EXPECT_FALSE(mdb::ReplaceRowInPlace(pager(), {page_, 3}, table_.page, Bytes(50, 0x44)))
        << c.what;
    EXPECT_FALSE(mdb::AppendRowInPlace(pager(), page_, table_.page, Bytes(20, 0x55), 0)) << c.what;
    EXPECT_EQ(Page(), spoilt) << c.what;
  }
}

}  // namespace
