// The table-definition writer on every table definition of the Access
// samples: written back and read again it keeps what the engine relies on
// (column layout, index columns and flags, index names), and re-encoding a
// definition is compared byte for byte with the pages Access wrote.

#include "mdb/table/table_definition_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/support/write_copy.h"
#include "support/shared_data.h"

namespace {

// Compares only the listed fields of columns, physical indexes and logical indexes. The ASSERTs on
// sizes return before the loops could index past the shorter list.
void ExpectSameDefinition(const mdb::TableDefinition& a, const mdb::TableDefinition& b,
                          const std::string& where) {
  ASSERT_EQ(a.columns.size(), b.columns.size()) << where;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    EXPECT_EQ(a.columns[i].name, b.columns[i].name) << where;
    EXPECT_EQ(a.columns[i].flags, b.columns[i].flags) << where << " " << a.columns[i].name;
    EXPECT_EQ(a.columns[i].number, b.columns[i].number) << where;
    EXPECT_EQ(a.columns[i].fixed_offset, b.columns[i].fixed_offset) << where;
    EXPECT_EQ(a.columns[i].length, b.columns[i].length) << where;
  }
  ASSERT_EQ(a.physical_indexes.size(), b.physical_indexes.size()) << where;
  for (std::size_t i = 0; i < a.physical_indexes.size(); ++i) {
    const auto& x = a.physical_indexes[i];
    const auto& y = b.physical_indexes[i];
    EXPECT_EQ(x.flags, y.flags) << where << " index " << i;
    EXPECT_EQ(x.root_page, y.root_page) << where << " index " << i;
    EXPECT_EQ(x.usage_map, y.usage_map) << where << " index " << i;
    ASSERT_EQ(x.columns.size(), y.columns.size()) << where;
    for (std::size_t k = 0; k < x.columns.size(); ++k) {
      EXPECT_EQ(x.columns[k].column_number, y.columns[k].column_number) << where;
      EXPECT_EQ(x.columns[k].ascending, y.columns[k].ascending) << where;
    }
  }
  ASSERT_EQ(a.logical_indexes.size(), b.logical_indexes.size()) << where;
  for (std::size_t i = 0; i < a.logical_indexes.size(); ++i) {
    EXPECT_EQ(a.logical_indexes[i].name, b.logical_indexes[i].name) << where;
    EXPECT_EQ(a.logical_indexes[i].kind, b.logical_indexes[i].kind) << where;
    EXPECT_EQ(a.logical_indexes[i].physical, b.logical_indexes[i].physical) << where;
  }
}

TEST(DefinitionWriterRoundTrip, EverySampleTableReadsBackTheSame) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  // Takes every .mdb file in the sample folder. Each is copied into memory, so writing definition
  // pages leaves the sample files as they are.
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::AccessDataDir())) {
    if (entry.path().extension() != ".mdb") continue;
    mdbtest::WritableCopy copy(entry.path().filename().string());
    mdb::Database db = copy.Open();
    for (const mdb::CatalogEntry* table : db.Tables(true)) {
      const std::string where = entry.path().filename().string() + " " + table->name;
      const mdb::TableDefinition original =
          mdb::ReadTableDefinition(db.pager(), db.text(), table->table_page);
      mdb::WriteScope scope(db.pager());  // discarded: only the pending pages are read
      // The writer gets a copy, so original stays as read, whatever the writer does to its
      // argument, for the comparison below.
      mdb::TableDefinition written = original;
      mdb::WriteTableDefinition(db.pager(), written);
      // Reads again from the same definition page while the scope is open, so the pending pages
      // just written are what get parsed.
      ExpectSameDefinition(
          original, mdb::ReadTableDefinition(db.pager(), db.text(), table->table_page), where);
    }
  }
}

// Makes no expectations. It re-encodes each table's definition, splits it over the table's own
// definition pages and prints the bytes that differ from what is stored, for inspection.
TEST(SchemaDefinitionRewrite, Explore) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (const auto& path : testsupport::AccessDatabases()) {
    mdbtest::WritableCopy copy(path.filename().string());
    mdb::Database db = copy.Open(mdb::Access::kRead);
    const mdb::Format& format = db.format();
    for (const mdb::CatalogEntry* entry : db.Tables(true)) {
      mdb::TableDefinition def = mdb::ReadTableDefinition(db.pager(), db.text(), entry->table_page);
      std::vector<std::byte> encoded = mdb::EncodeTableDefinition(def, format);
      // Splits onto def.pages, so pages[p] lines up with stored page def.pages[p] in the byte loop
      // below.
      std::vector<mdb::PageBuffer> pages = mdb::SplitTableDefinition(encoded, def.pages, format);
      std::ostringstream diffs;
      int count = 0;
      for (std::size_t p = 0; p < def.pages.size(); ++p) {
        mdb::PageRef real = db.pager().Read(def.pages[p], def.pages[p]);
        for (std::size_t i = 0; i < format.page_size; ++i) {
          if ((*real)[i] != pages[p][i]) {
            // Counts every differing byte but lists at most the first 40 per table, as
            // page@offset:stored/encoded in hex.
            if (count++ < 40)
              diffs << " p" << p << "@" << i << ":" << std::hex << int((*real)[i]) << "/"
                    << int(pages[p][i]) << std::dec;
          }
        }
      }
      // Prints a line only for tables with at least one differing byte.
      if (count)
        std::cout << path.filename().string() << " " << entry->name << " len=" << encoded.size()
                  << " diffs=" << count << diffs.str() << "\n";
    }
  }
}

}  // namespace
