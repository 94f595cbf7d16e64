/*
 * Tells which Jet generation wrote a file from its first bytes, then reads the masked settings of
 * page 0 and refuses files this engine will not open. DetectFormat checks the leading zero byte,
 * the engine name and the version byte. ParseHeader unmasks a copy of the page and reads the code
 * page, sort order and encoding key, plus the sort version and creation date for Jet 4. It rejects
 * impossible settings as damage before it treats a key or a password as real. ReadHeaderSortOrder
 * reads the sort order from an already unmasked page with no plausibility checks.
 */
#include "mdb/pages/header.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mdb/base/byte_view.h"
#include "mdb/base/errors.h"
#include "mdb/pages/header_checks.h"
#include "mdb/pages/header_layout.h"
#include "mdb/pages/header_mask.h"

namespace mdb {
namespace {

std::string Quoted(std::string_view file_name) {
  return "'" + std::string(file_name) + "'";
}

[[noreturn]] void RefuseFormat(std::string_view file_name, std::string_view why) {
  ThrowFailure(platform::err::kUnrecognizedFormat,
               "Unrecognized database format " + Quoted(file_name) + ": " + std::string(why) + ".");
}

// Compares only name.size() bytes at the engine name offset; DetectFormat checks the probe size
// before any call.
bool HasName(std::span<const std::byte> start, std::string_view name) {
  return std::memcmp(start.data() + kEngineNameOffset, name.data(), name.size()) == 0;
}

// Names the ACE product for the refusal message only; any code without its own case gets the
// generic wording.
std::string_view AceVersionName(std::uint8_t code) {
  switch (code) {
    case 2:
      return "Access 2007 (ACE 12)";
    case 3:
      return "Access 2010 (ACE 14)";
    case 4:
      return "Access 2013 (ACE 15)";
    case 5:
      return "Access 2016 (ACE 16)";
    case 6:
      return "Access 2019 (ACE 17)";
    default:
      return "an unknown ACE version";
  }
}

[[noreturn]] void RefuseDamagedHeader(std::string_view file_name, const std::string& what) {
  ThrowCorrupt(Where{file_name, 0}, what);
}

// Settings no Jet writes are damage, found before an encoding key or a
// password is believed: damaged bytes unmask to those too.
void RequireJetSettings(const DatabaseHeader& header, std::string_view file_name) {
  if (!KnownCodePage(header.code_page)) {
    RefuseDamagedHeader(file_name, "the header names code page " +
                                       std::to_string(header.code_page) +
                                       ", which no Jet database uses");
  }
  if (!KnownSortOrder(header.sort_order)) {
    RefuseDamagedHeader(file_name, "the header names sort order " +
                                       std::to_string(header.sort_order) +
                                       ", which is no Windows locale");
  }
  if (header.format->jet4() && !PlausibleCreationDate(header.creation_date)) {
    RefuseDamagedHeader(file_name, "the header's creation date is no date");
  }
}

}  // namespace

// A Jet-named file with version 2 or more is refused as ACE too, so only version 0 (Jet 3) and
// version 1 (Jet 4) pass. For example, version 3 under the Jet name is reported as Access 2010.
const Format& DetectFormat(std::span<const std::byte> start, std::string_view file_name) {
  if (start.size() < kHeaderProbeSize || start[0] != std::byte{0}) {
    RefuseFormat(file_name, "the file is no Jet database");
  }
  auto version = static_cast<std::uint8_t>(start[kVersionOffset]);
  if (HasName(start, kAceEngineName) || (HasName(start, kJetEngineName) && version >= 2)) {
    RefuseFormat(file_name, "the file was written by " + std::string(AceVersionName(version)) +
                                ", which this engine does not read");
  }
  if (!HasName(start, kJetEngineName)) RefuseFormat(file_name, "the file is no Jet database");
  if (version == 0) return kJet3Format;
  if (version == 1) return kJet4Format;
  RefuseFormat(file_name, "unknown Jet version code " + std::to_string(version));
}

DatabaseHeader ParseHeader(std::span<const std::byte> page0, std::string_view file_name) {
  DatabaseHeader header;
  header.format = &DetectFormat(page0, file_name);
  const Format& format = *header.format;
  // The mask is removed from a copy, and page0 keeps the stored bytes that the run checks below
  // inspect.
  std::vector<std::byte> plain(page0.begin(), page0.end());
  ToggleHeaderMask(format, plain);
  ByteView page(plain, Where{file_name, 0});
  header.code_page = page.U16(kCodePageOffset);
  header.encoding_key = page.U32(kEncodingKeyOffset);
  if (format.jet4()) {
    header.sort_order = page.U16(kJet4SortOrderOffset);
    header.sort_version = page.U16(kJet4SortOrderOffset + 2);
    header.creation_date = page.F64(kCreationDateOffset);
  } else {
    header.sort_order = page.U16(kJet3SortOrderOffset);
  }
  // These checks run before the key and password checks, so a damaged header is reported as damage
  // rather than as encrypted or password-protected.
  RequireJetSettings(header, file_name);
  const ByteView stored(page0, Where{file_name, 0});
  // A key that looks zeroed or erased is damage; any other non-zero key means the file is
  // encrypted.
  if (header.encoding_key != 0 && DamagedEncodingKey(stored, header.encoding_key)) {
    RefuseDamagedHeader(file_name, "the header's encoding key is erased");
  }
  if (header.encoding_key != 0) {
    ThrowFailure(platform::err::kNotValidPassword, "The database " + Quoted(file_name) +
                                                       " is encrypted; this engine does not open "
                                                       "encrypted databases.");
  }
  // Both views are passed: runs of 0x00 or 0xFF are looked for in the stored bytes, and the text
  // check works on the unmasked bytes. For Jet 3, creation_date stays 0.
  const PasswordField password = ReadPasswordField(stored, page, format, header.creation_date);
  if (password == PasswordField::kDamaged) {
    RefuseDamagedHeader(file_name, "the header's password field holds no text");
  }
  if (password == PasswordField::kSet) {
    ThrowFailure(platform::err::kNotValidPassword,
                 "The database " + Quoted(file_name) +
                     " is protected by a password; this engine does "
                     "not open password-protected databases.");
  }
  return header;
}

// Reads raw bytes, low byte first, and chooses its offsets from the KeyFormat. Jet 3 reads a
// 2-byte locale and gets version 0; Jet 4 reads 4 bytes and takes the version from the fourth. For
// example, the Jet 4 bytes 09 04 00 01 give locale 0x0409 (1033) and version 1.
index_key::SortOrder ReadHeaderSortOrder(index_key::KeyFormat format,
                                         std::span<const std::uint8_t> header_page) {
  const bool jet3 = format == index_key::KeyFormat::kJet3;
  const std::size_t offset = jet3 ? kJet3SortOrderOffset : kJet4SortOrderOffset;
  const std::size_t size = jet3 ? 2 : 4;
  if (header_page.size() < offset + size)
    ThrowFailure(platform::err::kSubscriptOutOfRange,
                 "The database header is too short to hold its sort order.");
  index_key::SortOrder order;
  order.locale = static_cast<std::uint16_t>(header_page[offset] | (header_page[offset + 1] << 8));
  order.version = jet3 ? 0 : header_page[offset + 3];
  return order;
}

}  // namespace mdb
