// Opening: the header tells the generation and the settings under the mask;
// files the engine cannot or must not read are refused with DAO's numbers;
// opening and scanning read each page of the file at most once.

#include <gtest/gtest.h>

#include <map>

#include "mdb/database.h"
#include "mdb/pages/header_mask.h"
#include "support/failure_matchers.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using Bytes = std::vector<std::byte>;

// Each call returns its own buffer, so a case may alter the bytes without touching the other cases
// that load the same sample.
Bytes Sample(const std::string& name) {
  return testsupport::LoadBytes(testsupport::AccessDataDir() / name);
}

// Applies a change to the unmasked header of a sample, then masks it again.
Bytes WithHeaderChange(Bytes bytes, const mdb::Format& format, std::size_t offset, std::byte flip) {
  // The span covers only the first page, so the buffer must hold at least page_size bytes. The
  // mask is toggled in place on that page, and the code relies on the second toggle undoing the
  // first, so only the bits in flip differ once the header is masked again.
  std::span<std::byte> page0(bytes.data(), format.page_size);
  mdb::ToggleHeaderMask(format, page0);
  // The XOR flips just the bits set in flip. For example, 0x58 at 0x42 gives the password cases
  // and 0x11 at 0x3E gives the encrypted ones.
  page0[offset] ^= flip;
  mdb::ToggleHeaderMask(format, page0);
  return bytes;
}

// The opened database is thrown away, because only whether Open throws matters. The refusal tests
// expect the name "sample.mdb" in every message.
void OpenSample(Bytes bytes) {
  mdb::Database::Open(testsupport::MakeMemoryFile(std::move(bytes)), "sample.mdb");
}

// Both generations are covered: Jet 3 with 2048-byte pages and Jet 4 with 4096-byte pages. The
// code page and sort order are read from the header, which is masked on disk.
TEST(OpenTest, TellsTheGenerationAndTheMaskedSettings) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  struct Case {
    const char* file;
    mdb::JetVersion version;
    std::uint32_t page_size;
  } cases[] = {{"testV1997.mdb", mdb::JetVersion::kJet3, 2048},
               {"testV2000.mdb", mdb::JetVersion::kJet4, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    mdb::Database db = mdb::Database::Open(testsupport::MakeMemoryFile(Sample(c.file)), c.file);
    EXPECT_EQ(db.format().version, c.version);
    EXPECT_EQ(db.format().page_size, c.page_size);
    EXPECT_EQ(db.header().code_page, 1252);
    EXPECT_EQ(db.header().sort_order, 1033);  // General
  }
}

TEST(OpenTest, RefusesWhatItCannotRead) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  Bytes jet4 = Sample("empty2000.mdb");
  Bytes jet3 = Sample("testV1997.mdb");
  // The buffer is two pages' worth of 'x' bytes, so it is long enough to hold a header but carries
  // no Jet signature.
  Bytes not_jet(8192, std::byte{'x'});
  // The buffer keeps two full 4096-byte pages plus 100 bytes (8292 bytes), so the length is not a
  // whole number of pages. The expected refusal is 3049 with "truncated".
  Bytes truncated(jet4.begin(), jet4.begin() + 4096 * 2 + 100);
  Bytes ace = jet4;
  // This is the header byte that the damage test also reads to choose the page size. The values 2
  // and 3 must be refused as Access 2007 and Access 2010 files, not read as Jet 4.
  ace[0x14] = std::byte{2};
  Bytes ace2010 = jet4;
  ace2010[0x14] = std::byte{3};
  struct Case {
    const char* what;
    Bytes bytes;
    std::int32_t number;
    const char* says;
  } cases[] = {
      {"no Jet file", not_jet, 3343, "no Jet database"},
      {"empty file", Bytes{}, 3343, "no Jet database"},
      {"truncated", truncated, 3049, "truncated"},
      {"Access 2007", ace, 3343, "Access 2007"},
      {"Access 2010", ace2010, 3343, "Access 2010"},
      {"Jet 4 password", WithHeaderChange(jet4, mdb::kJet4Format, 0x42, std::byte{0x58}), 3031,
       "password"},
      {"Jet 3 password", WithHeaderChange(jet3, mdb::kJet3Format, 0x42, std::byte{0x58}), 3031,
       "password"},
      {"Jet 4 encrypted", WithHeaderChange(jet4, mdb::kJet4Format, 0x3E, std::byte{0x11}), 3031,
       "encrypted"},
      {"Jet 3 encrypted", WithHeaderChange(jet3, mdb::kJet3Format, 0x3E, std::byte{0x11}), 3031,
       "encrypted"},
  };
  // Each case must throw a Failure with its number and source "mdb". The message must hold both
  // the case's phrase and the name given to Open.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(
        [&] { OpenSample(c.bytes); },
        testsupport::ThrowsFailureFrom(
            c.number, "mdb",
            ::testing::AllOf(::testing::HasSubstr(c.says), ::testing::HasSubstr("sample.mdb"))));
  }
}

TEST(OpenTest, UnknownTablesAndQueriesAreRefused) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdb::Database db = mdb::Database::Open(testsupport::MakeMemoryFile(Sample("queryTestV2000.mdb")),
                                         "queryTestV2000.mdb");
  // A name that matches no object gives 3011. A name that matches a query gives 3265, so OpenTable
  // does not open queries as tables.
  EXPECT_THAT([&] { db.OpenTable("NoSuchTable"); }, testsupport::ThrowsFailure(3011));
  // The lower-case name still finds "SelectQuery", so the test relies on Find matching names
  // without regard to case.
  EXPECT_EQ(db.Find("selectquery").kind, mdb::ObjectKind::kQuery);
  EXPECT_THAT([&] { db.OpenTable("SelectQuery"); }, testsupport::ThrowsFailure(3265));
  std::vector<std::string> names;
  // Without an argument, Tables lists only the user tables, in this order. Passing true adds the
  // system tables, such as MSysObjects.
  for (const auto* e : db.Tables()) names.push_back(e->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Table1", "Table2", "Table3"}));
  bool has_system = false;
  for (const auto* e : db.Tables(true)) has_system |= e->name == "MSysObjects";
  EXPECT_TRUE(has_system);
}

// Counts the reads of each page.
class CountingFile : public testsupport::MemoryFile {
 public:
  // The map is keyed by byte offset, not by page number. It is held by reference, so it must
  // outlive the file that Open takes ownership of.
  CountingFile(Bytes bytes, std::map<std::uint64_t, int>& reads)
      : MemoryFile(std::move(bytes)), reads_(reads) {}
  void Read(std::uint64_t offset, std::span<std::byte> out) override {
    // The count goes up before the read is passed on, so a read that throws is still counted.
    ++reads_[offset];
    MemoryFile::Read(offset, out);
  }

 private:
  std::map<std::uint64_t, int>& reads_;
};

TEST(OpenTest, OpeningAndScanningReadEachPageOnce) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  std::map<std::uint64_t, int> reads;
  Bytes bytes = Sample("testV2000.mdb");
  // 4096 is the Jet 4 page size of this sample, so offset / 4096 is a page number; for example,
  // offset 8192 is page 2.
  std::size_t pages = bytes.size() / 4096;
  mdb::Database db =
      mdb::Database::Open(std::make_unique<CountingFile>(bytes, reads), "testV2000.mdb");
  std::size_t after_open = reads.size();
  // Opening should touch only the header and the catalog, which must be fewer than a tenth of the
  // file's pages.
  EXPECT_LT(after_open, pages / 10) << "opening read more than the header and catalog";
  for (const auto* e : db.Tables()) db.OpenTable(e->name).ReadAll();
  for (const auto& [offset, count] : reads) {
    // Offset 0 (the header) is exempt. Every other offset must have been read exactly once across
    // opening and scanning all user tables.
    if (offset != 0) {
      EXPECT_EQ(count, 1) << "page " << offset / 4096 << " read " << count << " times";
    }
  }
  // Scanning must read offsets beyond those read while opening.
  EXPECT_GT(reads.size(), after_open);
}

// The path overload of Open goes through the Env. Since IsOrdinaryFile answers false, the expected
// result is 3024 with the path in the message. Every other override returns an empty or null
// answer.
TEST(OpenTest, MissingFileThroughTheEnvironmentIs3024) {
  // The path check goes through Env::IsOrdinaryFile; a minimal Env answers no.
  struct NoFiles : platform::Env {
    char PathSeparator() const override { return '/'; }
    std::string ResolvePath(std::string_view p) override { return std::string(p); }
    bool IsOrdinaryFile(std::string_view) override { return false; }
    std::optional<platform::FileStamp> Stat(std::string_view) override { return {}; }
    std::optional<std::string> ReadWholeFile(std::string_view) override { return {}; }
    void ReplaceWholeFile(std::string_view, std::string_view) override {}
    void AppendToFile(std::string_view, std::string_view) override {}
    std::unique_ptr<platform::File> OpenFile(std::string_view, platform::OpenMode) override {
      return nullptr;
    }
    std::unique_ptr<platform::File> CreateFile(std::string_view) override { return nullptr; }
    void CopyFileReplacing(std::string_view, std::string_view) override {}
    void RemoveFile(std::string_view) override {}
    std::vector<std::string> ListFiles(std::string_view) override { return {}; }
    std::optional<platform::FileTimes> GetFileTimes(std::string_view) override { return {}; }
    bool SetFileTimes(std::string_view, const platform::FileTimes&) override { return false; }
    std::string CommandLine() override { return {}; }
    std::string ProgramFolder() override { return {}; }
    std::string ExecutableName() override { return {}; }
    std::string ExecutableFileName() override { return {}; }
    std::optional<std::string> FirstEnvironmentEntry() override { return {}; }
    std::optional<std::string> GetVariable(std::string_view) override { return {}; }
    std::string ServicePackLogPath() override { return {}; }
    // The override is declared [[noreturn]], so it must not return; std::abort meets that.
    [[noreturn]] void ExitProcess(int) override { std::abort(); }
    void WriteStandardError(std::string_view) override {}
    bool StandardErrorIsTerminal() override { return false; }
    int MessageBox(std::string_view, std::string_view, int) override { return 0; }
    bool PollCloseRequest() override { return false; }
    std::chrono::system_clock::time_point Now() override { return {}; }
  } env;
  EXPECT_THAT([&] { mdb::Database::Open(env, "/nowhere/db.mdb"); },
              testsupport::ThrowsFailure(3024, ::testing::HasSubstr("/nowhere/db.mdb")));
}

}  // namespace
