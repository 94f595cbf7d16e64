#pragma once
// The catalog: the rows of the system table MSysObjects, whose definition is
// always on page 2. Each object has a name, a kind and, for local tables, the
// page of its table definition (the low 24 bits of its Id).

#include <cstdint>
#include <string>
#include <vector>

#include "mdb/pager/pager.h"
#include "mdb/text/text_codec.h"

namespace mdb {

inline constexpr std::uint32_t kCatalogPage = 2;

// Object types of catalog rows this engine writes or looks for.
inline constexpr std::int16_t kTableObjectType = 1;
inline constexpr std::int16_t kContainerObjectType = 3;
// The Id of the root of all containers, and the ParentId Jet gives them.
inline constexpr std::int32_t kContainersRootId = 0x0F000000;
// A local table's Id holds the page of its definition in its low 24 bits.
inline constexpr std::uint32_t kObjectIdPageMask = 0x00FFFFFF;

enum class ObjectKind { kTable, kLinkedTable, kLinkedOdbcTable, kQuery, kOther };

struct CatalogEntry {
  std::string name;
  ObjectKind kind = ObjectKind::kOther;
  std::int32_t id = 0;
  std::int32_t parent_id = 0;
  std::int16_t type = 0;
  std::uint32_t flags = 0;
  std::uint32_t table_page = 0;  // local tables only
  bool system = false;
  std::string linked_database;  // linked tables: the database path
  std::string foreign_name;     // linked tables: the table's name there
};

std::vector<CatalogEntry> ReadCatalog(Pager& pager, const TextCodec& text);

// Every Jet database lists MSysObjects (on its own page), MSysACEs,
// MSysQueries and MSysRelationships; a catalog without them has lost rows
// or pages, which is damage (3049).
void RequireSystemTables(const Pager& pager, const std::vector<CatalogEntry>& entries);

std::string_view ObjectKindName(ObjectKind kind);

}  // namespace mdb
