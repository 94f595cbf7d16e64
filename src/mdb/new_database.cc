// Database::Create: a new, empty database as Jet writes one: the header
// page, the global usage map on page 1, the four system tables (definitions
// from page 2 on, one shared page of usage-map rows, empty index B-trees),
// the catalog rows of the containers, MSysDb and the system tables, and
// their access-control rows; made as Access makes it, also the database's
// documents and the database properties Access writes.

#include <map>

#include "mdb/base/errors.h"
#include "mdb/base/little_endian.h"
#include "mdb/base/page_kind.h"
#include "mdb/catalog_writer.h"
#include "mdb/database.h"
#include "mdb/pager/write_scope.h"
#include "mdb/pages/header_writer.h"
#include "mdb/pages/page_allocator.h"
#include "mdb/pages/page_header.h"
#include "mdb/pages/usage_map.h"
#include "mdb/schema/database_properties.h"
#include "mdb/schema/new_database_definition.h"
#include "mdb/schema/new_database_objects.h"
#include "mdb/schema/table_storage.h"
#include "mdb/table/table_definition_writer.h"

namespace mdb {
namespace {

// Jet writes 1 where a data page names its table.
constexpr std::uint32_t kGlobalMapOwner = 1;

// Page 1: the global usage map (every page free but 0 and 1, pages past the
// end included) and the empty map row Jet keeps after it.
PageBuffer GlobalUsageMapPage(const Format& format) {
  PageBuffer page(format.page_size);
  std::span<std::byte> bytes(page);
  const std::size_t row = kInlineMapHeader + format.usage_map_inline_bytes;
  StoreU8(bytes, 0, static_cast<std::uint8_t>(PageKind::kData));
  StoreU8(bytes, 1, 0x01);
  StoreU32(bytes, kOwnerOffset, kGlobalMapOwner);
  StoreU16(bytes, format.data_row_count, 2);
  const std::size_t first = format.page_size - row;
  const std::size_t second = first - row;
  StoreU16(bytes, format.data_row_table, static_cast<std::uint16_t>(first));
  StoreU16(bytes, format.data_row_table + 2, static_cast<std::uint16_t>(second));
  StoreU16(bytes, kFreeSpaceOffset, static_cast<std::uint16_t>(second - format.data_row_table - 4));
  std::fill(page.begin() + static_cast<std::ptrdiff_t>(first + kInlineMapHeader), page.end(),
            std::byte{0xFF});
  page[first + kInlineMapHeader] = std::byte{0xFC};  // pages 0 and 1 are in use
  return page;
}

std::vector<std::byte> Bytes(const std::vector<std::uint8_t>& in) {
  std::vector<std::byte> out;
  for (std::uint8_t b : in) out.push_back(std::byte{b});
  return out;
}

// The name of the file without its folder and extension, as Access titles
// a new database.
std::string Title(std::string_view path) {
  const std::size_t folder = path.find_last_of("/\\");
  std::string_view name = folder == std::string_view::npos ? path : path.substr(folder + 1);
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

Database Database::Create(platform::Env& env, std::string_view path, JetVersion version,
                          Maker maker, std::string_view title) {
  if (env.IsOrdinaryFile(path) || env.Stat(path)) {
    ThrowFailure(platform::err::kDatabaseExists,
                 "The database '" + std::string(path) + "' already exists.");
  }
  const Format& format = version == JetVersion::kJet4 ? kJet4Format : kJet3Format;
  const double now = OleDateOf(env.Now());
  const DatabaseHeader header = NewDatabaseHeader(format, now);
  // A journal without its database belongs to no file; it must not be put
  // back into the new one.
  const std::string journal = JournalPathFor(path);
  if (env.Stat(journal)) env.RemoveFile(journal);
  std::unique_ptr<platform::File> file = env.CreateFile(path);
  try {
    const PageBuffer page0 = WriteHeaderPage(header);
    const PageBuffer page1 = GlobalUsageMapPage(format);
    file->Write(0, page0);
    file->Write(format.page_size, page1);
    auto pager = std::make_shared<Pager>(std::move(file), std::string(path), format,
                                         JournalSite{&env, journal});
    {
      WriteScope scope(*pager);
      new_database::SystemObjects objects = new_database::SystemObjectsOf(format);
      if (maker == Maker::kAccess) new_database::AddDatabaseDocuments(objects);
      std::vector<TableDefinition> tables;
      for (const new_database::SystemTable& t : objects.tables) {
        tables.push_back(new_database::SystemTableDefinition(t, format));
        tables.back().page = AllocatePage(*pager);
      }
      UsageMapRows maps(*pager);
      for (TableDefinition& t : tables) {
        LayOutTableStorage(*pager, t, maps, true);
        WriteTableDefinition(*pager, t);
      }

      Database db(pager, header);
      std::map<std::string_view, std::int32_t> ids;
      for (std::size_t i = 0; i < objects.tables.size(); ++i) {
        ids[objects.tables[i].name] = static_cast<std::int32_t>(tables[i].page);
      }
      Table catalog(db, "MSysObjects", tables.at(0));
      for (const new_database::SystemObject& o : objects.objects) {
        CatalogObject row;
        row.id = o.id != 0 ? o.id : ids.at(o.name);
        ids[o.name] = row.id;
        row.parent_id = o.parent_id;
        row.name = std::string(o.name);
        row.type = o.type;
        row.flags = o.flags;
        row.date = now;
        row.owner = Bytes(o.owner);
        if (maker == Maker::kAccess)
          row.properties = new_database::NewObjectProperties(
              format, o.name, title.empty() ? Title(path) : std::string(title));
        catalog.Insert(CatalogRow(catalog.definition(), row));
      }
      Table aces(db, "MSysACEs", ReadTableDefinition(*pager, db.text(), tables.at(1).page));
      for (const new_database::SystemAce& a : objects.aces) {
        aces.Insert(AceRow(aces.definition(), AccessControlEntry{ids.at(a.object), Bytes(a.sid),
                                                                 a.acm, a.inheritable}));
      }
      scope.Commit();
    }
    return Database::Open(pager);
  } catch (...) {
    try {
      env.RemoveFile(path);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
}

}  // namespace mdb
