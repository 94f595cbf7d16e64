#include "mdb/pages/header_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "mdb/base/little_endian.h"
#include "mdb/keys/index_key.h"
#include "mdb/pages/header_layout.h"
#include "mdb/pages/header_mask.h"

namespace mdb {
namespace {

// Values every Jet-written header holds whatever the database: a count
// sequence at the start of the masked area, a word after the password
// (Jet 3 0x56, Jet 4 0x6A), a Jet 3 flag word at 0x38, the Jet 4 engine
// version text "4.0" at 0x9C with its word before it, and a table of
// 256 words in the last 512 bytes of the page.
constexpr std::array<std::uint8_t, 24> kMaskedPrologue{0, 1, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0,
                                                       3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
constexpr std::size_t kJet3FlagOffset = 0x38;
constexpr std::uint16_t kJet3Flag = 1;
constexpr std::uint16_t kJet3AfterPassword = 0x251E;
constexpr std::uint16_t kJet4AfterPassword = 0x261C;
constexpr std::size_t kJet4VersionWordOffset = 0x98;
constexpr std::uint16_t kJet4VersionWord = 0x0654;
constexpr std::size_t kJet4VersionTextOffset = 0x9C;
constexpr std::string_view kJet4VersionText = "4.0";
constexpr std::size_t kTrailerSize = 512;
constexpr std::uint16_t kTrailerFirstWord = 0x0101;
constexpr std::uint16_t kTrailerWord = 0x0100;

void PutF64(PageBuffer& page, std::size_t at, double value) {
  std::memcpy(page.data() + at, &value, sizeof value);
}

void PutText(PageBuffer& page, std::size_t at, std::string_view text) {
  std::memcpy(page.data() + at, text.data(), text.size());
}

// Jet 4 masks the (empty) password once more with the creation date's whole
// days, so an empty password is stored as that mask.
void PutEmptyPassword(PageBuffer& page, const DatabaseHeader& header) {
  if (!header.format->jet4()) return;
  auto days = static_cast<std::uint32_t>(
      static_cast<std::int32_t>(std::clamp(header.creation_date, -2147483648.0, 2147483647.0)));
  for (std::size_t i = 0; i < 40; ++i) {
    page[kPasswordOffset + i] = std::byte((days >> (8 * (i % 4))) & 0xFF);
  }
}

void PutTrailer(PageBuffer& page) {
  std::size_t at = page.size() - kTrailerSize;
  StoreU16(page, at, kTrailerFirstWord);
  for (at += 2; at < page.size(); at += 2) StoreU16(page, at, kTrailerWord);
}

}  // namespace

DatabaseHeader NewDatabaseHeader(const Format& format, double creation_date) {
  DatabaseHeader header;
  header.format = &format;
  header.code_page = kNewDatabaseCodePage;
  header.sort_order = index_key::kGeneralSortOrder;
  header.sort_version = 0;
  header.encoding_key = 0;
  header.creation_date = format.jet4() ? creation_date : 0;
  return header;
}

PageBuffer WriteHeaderPage(const DatabaseHeader& header) {
  const Format& format = *header.format;
  PageBuffer page(format.page_size);
  page[1] = std::byte{1};
  PutText(page, kEngineNameOffset, kJetEngineName);
  StoreU32(page, kVersionOffset, format.jet4() ? 1 : 0);
  std::memcpy(page.data() + kMaskedHeaderOffset, kMaskedPrologue.data(), kMaskedPrologue.size());
  StoreU16(page, kCodePageOffset, header.code_page);
  PutEmptyPassword(page, header);
  if (format.jet4()) {
    StoreU16(page, kPasswordOffset + 40, kJet4AfterPassword);
    StoreU16(page, kJet4SortOrderOffset, header.sort_order);
    StoreU16(page, kJet4SortOrderOffset + 2, header.sort_version);
    PutF64(page, kCreationDateOffset, header.creation_date);
    StoreU16(page, kJet4VersionWordOffset, kJet4VersionWord);
    PutText(page, kJet4VersionTextOffset, kJet4VersionText);
  } else {
    StoreU16(page, kJet3FlagOffset, kJet3Flag);
    StoreU16(page, kJet3SortOrderOffset, header.sort_order);
    StoreU16(page, kPasswordOffset + 20, kJet3AfterPassword);
  }
  PutTrailer(page);
  ToggleHeaderMask(format, page);
  return page;
}

}  // namespace mdb
