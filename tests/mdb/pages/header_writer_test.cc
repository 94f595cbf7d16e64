// The header page of a new database: what the writer puts there reads back
// to the same settings, and equals the page Jet itself wrote for the same
// settings, apart from the few words that tell one Access-made file from
// another.

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <vector>

#include "mdb/pages/header.h"
#include "mdb/pages/header_mask.h"
#include "mdb/pages/header_writer.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using Bytes = std::vector<std::byte>;

// The unmasked page 0 of a whole file or a written page.
Bytes Unmasked(std::span<const std::byte> file) {
  const mdb::Format& format = mdb::DetectFormat(file, "sample");
  Bytes page(file.begin(), file.begin() + format.page_size);
  mdb::ToggleHeaderMask(format, page);
  return page;
}

std::set<std::size_t> DifferingOffsets(const Bytes& a, const Bytes& b) {
  std::set<std::size_t> out;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) out.insert(i);
  }
  return out;
}

struct HeaderCase {
  const char* file;
  // Offsets (unmasked) where the Access-written page holds another value than
  // the one Jet writes for a new database.
  std::set<std::size_t> differing;
};

// adox_jet4.mdb is a database Jet created: our page equals it. The files
// Access created differ in the word after the password (Jet 4 0x6A, Jet 3
// 0x56), the Jet 3 word at 0x38, and the first words of the table at the end
// of the page.
std::vector<HeaderCase> Cases() {
  return {
      {"adox_jet4.mdb", {}},
      {"empty2000.mdb", {0x6A, 0x6B}},
      {"testV2000.mdb", {0x6A, 0x6B, 0xE00, 0xE02}},
      {"testV1997.mdb", {0x602}},
      {"testIndexCodesV1997.mdb", {0x38, 0x56, 0x57}},
  };
}

TEST(NewDatabaseHeaderTest, ReadsBackToTheSettingsItWasWrittenWith) {
  for (const mdb::Format* format : {&mdb::kJet3Format, &mdb::kJet4Format}) {
    for (double date : {0.0, 42329.94480324074, -1.5, 2958465.99}) {
      SCOPED_TRACE(std::string(format->name()) + " " + std::to_string(date));
      mdb::DatabaseHeader written = mdb::NewDatabaseHeader(*format, date);
      mdb::PageBuffer page = mdb::WriteHeaderPage(written);
      ASSERT_EQ(page.size(), format->page_size);
      mdb::DatabaseHeader read = mdb::ParseHeader(page, "new.mdb");
      EXPECT_EQ(read.format, format);
      EXPECT_EQ(read.code_page, 1252);
      EXPECT_EQ(read.sort_order, 1033);
      EXPECT_EQ(read.sort_version, 0);
      EXPECT_EQ(read.encoding_key, 0u);
      EXPECT_EQ(read.creation_date, format->jet4() ? date : 0.0);
    }
  }
}

TEST(NewDatabaseHeaderTest, EqualsThePageJetWroteForTheSameSettings) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (const HeaderCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    Bytes file = testsupport::LoadBytes(testsupport::AccessDataDir() / c.file);
    mdb::DatabaseHeader real =
        mdb::ParseHeader(std::span(file).first(mdb::DetectFormat(file, c.file).page_size), c.file);
    mdb::PageBuffer ours = mdb::WriteHeaderPage(real);
    mdb::DatabaseHeader read = mdb::ParseHeader(ours, "ours.mdb");
    EXPECT_EQ(read.code_page, real.code_page);
    EXPECT_EQ(read.sort_order, real.sort_order);
    EXPECT_EQ(read.sort_version, real.sort_version);
    EXPECT_EQ(read.creation_date, real.creation_date);
    EXPECT_EQ(DifferingOffsets(Unmasked(file), Unmasked(ours)), c.differing);
  }
}

}  // namespace
