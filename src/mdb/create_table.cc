// Database::CreateTable: a new local table with its storage, catalog row
// and access-control rows, in one write operation.

#include "mdb/base/errors.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/schema/property_map.h"
#include "mdb/schema/table_storage.h"
#include "mdb/table/table_definition_writer.h"
#include "mdb/table/table_layout.h"
#include "mdb/text/letter_case.h"
#include "platform/system_clock.h"

namespace mdb {

// Checks the name first, then writes the definition page, its storage, the catalog row and the
// MSysACEs rows in one WriteScope, committing only after every insert has returned.
void Database::CreateTable(const TableDesign& design) {
  // Refresh first, so the name check below runs against the current catalog_.
  Refresh();
  const TableDefinition catalog_table = ReadTableDefinition(*pager_, text_, kCatalogPage);
  const TableDefinition layout =
      NewTableDefinition(design, format(), ColumnLocaleOf(catalog_table, header_.code_page));
  for (const CatalogEntry& e : catalog_) {
    // SameLetters makes the clash test ignore letter case; entries of kind kOther never clash.
    if (e.kind != ObjectKind::kOther && SameLetters(e.name, design.name)) {
      ThrowFailure(platform::err::kTableExists, "The database '" + file_name() +
                                                    "' already has a table or query named '" +
                                                    e.name + "'.");
    }
  }
  const std::int32_t container = TablesContainerId(catalog_, file_name());

  WriteScope scope(*pager_);
  TableDefinition table = layout;
  table.next_autonumber = design.last_autonumber;
  // The definition's page number becomes the object's Id, so it must fit under kObjectIdPageMask.
  table.page = AllocatePage(*pager_);
  if (table.page > kObjectIdPageMask) {
    ThrowFailure(platform::err::kOverflow,
                 "The database '" + file_name() + "' is too large for another table.");
  }
  UsageMapRows maps(*pager_);
  // The usage-map rows of the new storage are taken through maps.
  LayOutTableStorage(*pager_, table, maps, format().jet4());
  WriteTableDefinition(*pager_, table);

  Table objects(*this, "MSysObjects", catalog_table);
  CatalogObject object;
  object.id = static_cast<std::int32_t>(table.page);
  object.parent_id = container;
  object.name = design.name;
  object.type = kTableObjectType;
  object.date = OleDateOf(platform::SystemNow());
  // The ACE rows below get this same owner, Id and container.
  object.owner = DatabaseOwner(objects);
  object.properties = NewTableProperties(design, format());
  objects.Insert(CatalogRow(objects.definition(), object));

  Table aces = OpenTable("MSysACEs");
  for (const AccessControlEntry& ace : NewTableAces(aces, container, object.id, object.owner)) {
    aces.Insert(AceRow(aces.definition(), ace));
  }
  scope.Commit();
  // Refresh again so catalog_ lists the new table.
  Refresh();
}

}  // namespace mdb
