// Re-writing every table definition of the Access-written files must give
// back the bytes Access wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mdb/database.h"
#include "mdb/table/table_definition_writer.h"
#include "support/shared_data.h"
#include "support/write_copy.h"

namespace {

// Collects the .mdb files of the Access data folder and sorts them, so the files are visited in
// the same order on each run whatever order the directory lists them in.
std::vector<std::filesystem::path> AccessFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::AccessDataDir())) {
    if (entry.path().extension() == ".mdb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// For each table, system tables included, the definition is read, re-encoded and split back over
// the pages it was read from, then compared byte by byte with those pages; differences are
// printed, and no assertion fails.
TEST(SchemaDefinitionRewrite, Explore) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (const auto& path : AccessFiles()) {
    mdbtest::WritableCopy copy(path.filename().string());
    mdb::Database db = copy.Open(mdb::Access::kRead);
    const mdb::Format& format = db.format();
    for (const mdb::CatalogEntry* entry : db.Tables(true)) {
      mdb::TableDefinition def = mdb::ReadTableDefinition(db.pager(), db.text(), entry->table_page);
      std::vector<std::byte> encoded = mdb::EncodeTableDefinition(def, format);
      // Passing def.pages keeps the p-th split page aligned with the p-th page read back below.
      std::vector<mdb::PageBuffer> pages = mdb::SplitTableDefinition(encoded, def.pages, format);
      std::ostringstream diffs;
      int count = 0;
      for (std::size_t p = 0; p < def.pages.size(); ++p) {
        mdb::PageRef real = db.pager().Read(def.pages[p], def.pages[p]);
        for (std::size_t i = 0; i < format.page_size; ++i) {
          if ((*real)[i] != pages[p][i]) {
            // count goes on past 40 so the printed total is exact, while only the first 40
            // differences are listed as page index, byte offset and file/rewritten bytes in hex.
            if (count++ < 40)
              diffs << " p" << p << "@" << i << ":" << std::hex << int((*real)[i]) << "/"
                    << int(pages[p][i]) << std::dec;
          }
        }
      }
      // A table whose pages match exactly prints nothing.
      if (count)
        std::cout << path.filename().string() << " " << entry->name << " len=" << encoded.size()
                  << " diffs=" << count << diffs.str() << "\n";
    }
  }
}

}  // namespace
