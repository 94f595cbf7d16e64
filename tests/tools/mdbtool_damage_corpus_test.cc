// Damaged copies of the Access-written samples, read as `mdbtool dump` reads
// them: each copy either dumps exactly what the undamaged file dumps (the
// damage hit nothing a dump reads) or is refused as damaged. A copy that
// dumps something else (fewer tables, fewer rows, other values) would pass
// a damaged file off as a sound one.
//
// The copies: the file cut after each page, each page overwritten with
// zeros, with 0xFF and with noise, and the header's fields zeroed, filled
// with 0xFF or inverted. Large files contribute an evenly spread subset of
// their pages; the sanitizer build takes a smaller one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dump_json.h"
#include "mdb/database.h"
#include "support/memory_file.h"
#include "support/shared_data.h"

namespace {

using Bytes = std::vector<std::byte>;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kPagesPerFile = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kPagesPerFile = 8;
#else
constexpr std::size_t kPagesPerFile = 40;
#endif
#else
constexpr std::size_t kPagesPerFile = 40;
#endif

struct DamagedCopy {
  std::string name;
  Bytes bytes;
};

// A header field: where it lies on page 0 and how long it is.
struct HeaderField {
  const char* name;
  std::size_t offset;
  std::size_t length;
  bool jet4_only;
};

// The fields a reader of the header uses; all but the version lie under
// the header mask, which starts at 0x18.
constexpr HeaderField kHeaderFields[] = {
    {"version", 0x14, 1, false},           {"sort order (Jet 3)", 0x3A, 2, false},
    {"code page", 0x3C, 2, false},         {"encoding key", 0x3E, 4, false},
    {"password (Jet 3)", 0x42, 20, false}, {"password (Jet 4)", 0x42, 40, true},
    {"sort order (Jet 4)", 0x6E, 2, true}, {"creation date", 0x72, 8, true},
    {"masked area", 0x18, 126, false},
};

std::size_t PageSize(const Bytes& file) {
  return file[0x14] == std::byte{0} ? 2048 : 4096;
}

// Up to kPagesPerFile page numbers spread evenly over the file, page 0 first.
std::vector<std::size_t> SampledPages(std::size_t pages) {
  std::vector<std::size_t> out;
  const std::size_t step = std::max<std::size_t>(1, (pages + kPagesPerFile - 1) / kPagesPerFile);
  for (std::size_t p = 0; p < pages; p += step) out.push_back(p);
  return out;
}

Bytes Overwritten(const Bytes& original, std::size_t at, std::size_t length,
                  const std::function<std::byte(std::byte)>& change) {
  Bytes bytes = original;
  for (std::size_t i = at; i < at + length; ++i) bytes[i] = change(bytes[i]);
  return bytes;
}

std::vector<DamagedCopy> DamagedCopies(const std::string& file, const Bytes& original) {
  const std::size_t page_size = PageSize(original), pages = original.size() / page_size;
  const bool jet4 = page_size == 4096;
  std::vector<DamagedCopy> copies;
  std::mt19937 noise(static_cast<unsigned>(original.size()));
  for (std::size_t p : SampledPages(pages)) {
    const std::string page = " page " + std::to_string(p);
    if (p > 0)
      copies.push_back({file + " cut before" + page,
                        Bytes(original.begin(), original.begin() + std::ptrdiff_t(p * page_size))});
    const std::size_t at = p * page_size;
    copies.push_back({file + page + " zeroed", Overwritten(original, at, page_size, [](std::byte) {
                        return std::byte{0};
                      })});
    copies.push_back({file + page + " 0xFF", Overwritten(original, at, page_size, [](std::byte) {
                        return std::byte{0xFF};
                      })});
    copies.push_back({file + page + " noise", Overwritten(original, at, page_size, [&](std::byte) {
                        return std::byte(noise() & 0xFF);
                      })});
  }
  for (const HeaderField& field : kHeaderFields) {
    if (field.jet4_only && !jet4) continue;
    const std::string name = file + " header " + field.name;
    copies.push_back({name + " zeroed", Overwritten(original, field.offset, field.length,
                                                    [](std::byte) { return std::byte{0}; })});
    copies.push_back({name + " 0xFF", Overwritten(original, field.offset, field.length,
                                                  [](std::byte) { return std::byte{0xFF}; })});
    copies.push_back({name + " inverted", Overwritten(original, field.offset, field.length,
                                                      [](std::byte b) { return ~b; })});
  }
  return copies;
}

std::string Dump(Bytes bytes, const std::string& name) {
  mdb::Database db = mdb::Database::Open(testsupport::MakeMemoryFile(std::move(bytes)), name);
  return mdbtool::DumpJson(db, "", /*with_rows=*/true).dump();
}

TEST(MdbtoolDamageCorpusTest, DamagedCopiesDumpAsTheOriginalOrAreRefusedAsDamaged) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  std::size_t tried = 0, identical = 0, refused = 0;
  for (const auto& path : testsupport::AccessDatabases()) {
    const Bytes original = testsupport::LoadBytes(path);
    const std::string sound = Dump(original, path.filename().string());
    for (DamagedCopy& copy : DamagedCopies(path.filename().string(), original)) {
      ++tried;
      try {
        std::string dumped = Dump(std::move(copy.bytes), copy.name);
        EXPECT_EQ(dumped, sound) << copy.name << " reads as a sound file with other content";
        identical += dumped == sound;
      } catch (const platform::Failure& failure) {
        // Only a header too damaged to tell the file's format is refused as
        // an unrecognized format.
        EXPECT_TRUE(failure.number() == platform::err::kCorruptDatabase ||
                    failure.number() == platform::err::kUnrecognizedFormat)
            << copy.name << ": error " << failure.number() << ": " << failure.description();
        ++refused;
      }
    }
  }
  std::cout << tried << " damaged copies: " << identical << " dumped as the original, " << refused
            << " refused\n";
}

}  // namespace
