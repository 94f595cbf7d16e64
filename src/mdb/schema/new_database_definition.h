#pragma once
// The table definition of a system table of a new database, made from its
// description: columns, physical and logical indexes and the Memo/OLE column
// usage maps as Jet lays them out. Pages (definition, usage maps, index
// roots) are left at zero for the creator to fill in.

#include "mdb/base/format.h"
#include "mdb/schema/new_database_objects.h"
#include "mdb/table/table_definition.h"

namespace mdb::new_database {

TableDefinition SystemTableDefinition(const SystemTable& table, const Format& format);

}  // namespace mdb::new_database
