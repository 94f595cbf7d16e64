#pragma once
// Page 0 of a new database as Jet writes it: the engine name and version,
// the settings under the header mask (code page, sort order, creation date,
// no encryption key, an empty password) and the constant tables Jet keeps
// there. The result is masked and ready to be written; ParseHeader reads it
// back to the same settings.

#include "mdb/pager/pager.h"
#include "mdb/pages/header.h"

namespace mdb {

// The code page of the text of a database Jet creates (Windows-1252).
inline constexpr std::uint16_t kNewDatabaseCodePage = 1252;

// The settings Jet gives a database it creates: Windows-1252 text, the
// "General" sort order (1033), sort version 0 and the given creation date.
DatabaseHeader NewDatabaseHeader(const Format& format, double creation_date);

// The masked page 0 for the header's format and settings.
PageBuffer WriteHeaderPage(const DatabaseHeader& header);

}  // namespace mdb
