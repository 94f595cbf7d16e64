#pragma once
// Telling a damaged database header from a real one. The header's settings
// lie under an RC4 mask, so zeroed or overwritten bytes do not read as zeros:
// they unmask to arbitrary values, which would pass for an unknown code page,
// a password or an encryption key. These checks recognise the values Jet
// never writes.

#include <cstdint>

#include "mdb/base/byte_view.h"
#include "mdb/base/format.h"

namespace mdb {

// The Windows ANSI code pages Jet records for the text of a database.
bool KnownCodePage(std::uint16_t code_page);

// A sort order Jet writes: a Windows locale id of a known primary language.
bool KnownSortOrder(std::uint16_t locale);

// A creation date (an OLE date) between the years 100 and 9999.
bool PlausibleCreationDate(double date);

enum class PasswordField { kEmpty, kSet, kDamaged };

// The password field of a header page: `raw` as stored, `plain` unmasked.
// Jet stores a password as text padded with zeros; a field with zeroed or
// erased bytes as stored, or whose unmasked bytes are no such text, is damage.
PasswordField ReadPasswordField(const ByteView& raw, const ByteView& plain, const Format& format,
                                double creation_date);

// An encoding key that zeroed or erased bytes left: a run of zeros or 0xFF
// as stored, or all ones once unmasked.
bool DamagedEncodingKey(const ByteView& raw, std::uint32_t key);

}  // namespace mdb
