#pragma once
// The properties Access gives a database it creates, which other programs
// read to tell which Access version made a file: the AccessVersion of the
// database object MSysDb ("07.53" for Access 97, "08.50" for Access 2000),
// and the documents SummaryInfo (title and author) and UserDefined of the
// Databases container, whose property records other writers extend when
// they save a database's summary or custom properties.

#include <cstddef>
#include <string_view>
#include <vector>

#include "mdb/base/format.h"
#include "mdb/schema/new_database_objects.h"

namespace mdb::new_database {

// Adds the catalog rows of SummaryInfo and UserDefined, owned as MSysDb is,
// and the access-control row Access gives each (read rights for the group
// that holds MSysDb's narrowest rights).
void AddDatabaseDocuments(SystemObjects& objects);

// The stored properties (LvProp) Access writes for the object of that name
// in a new database titled `title`; empty for any other object.
std::vector<std::byte> NewObjectProperties(const Format& format, std::string_view object,
                                           std::string_view title);

}  // namespace mdb::new_database
