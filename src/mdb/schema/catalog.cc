/*
 * Reads every row of the catalog table, whose definition sits on kCatalogPage, into CatalogEntry
 * values. ReadCatalog decodes that definition and finds its columns by name. It then scans each
 * row, sorting it into a kind by type code and working out the system flag and, for local tables,
 * the definition page. RequireSystemTables is then run over the resulting list and rejects a
 * catalog that lacks any of the required system tables. ObjectKindName turns a kind into display
 * text.
 */
#include "mdb/schema/catalog.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "mdb/base/errors.h"
#include "mdb/table/record.h"
#include "mdb/table/table_definition.h"
#include "mdb/table/table_scan.h"

namespace mdb {
namespace {

// A row whose Flags shares any bit with this mask counts as a system object.
constexpr std::uint32_t kSystemFlags = 0x80000002;
constexpr std::string_view kCatalogTableName = "MSysObjects";
// Each name must appear as a table-kind entry, and the first must also sit on kCatalogPage.
constexpr std::string_view kRequiredSystemTables[] = {kCatalogTableName, "MSysACEs", "MSysQueries",
                                                      "MSysRelationships"};

ObjectKind KindFromType(std::int16_t type) {
  // The top bit is masked off, so a type with it set sorts like the same type without it: -32767
  // (0x8001) becomes 1, a table.
  switch (type & 0x7FFF) {
    case kTableObjectType:
      return ObjectKind::kTable;
    case 4:
      return ObjectKind::kLinkedOdbcTable;
    case 5:
      return ObjectKind::kQuery;
    case 6:
      return ObjectKind::kLinkedTable;
    default:
      return ObjectKind::kOther;
  }
}

// Yields a value only when the column exists and the cell holds exactly T. A null cell or a
// different stored type gives nullopt, so the caller's value_or default applies.
template <typename T>
std::optional<T> Get(const Row& row, std::optional<std::size_t> column) {
  if (!column) return std::nullopt;
  if (const T* v = std::get_if<T>(&row[*column])) return *v;
  return std::nullopt;
}

// Both Text and Memo cells give their UTF-8. A missing column or any other cell type gives an
// empty string.
std::string GetText(const Row& row, std::optional<std::size_t> column) {
  if (!column) return {};
  if (const Text* t = std::get_if<Text>(&row[*column])) return t->utf8;
  if (const Memo* m = std::get_if<Memo>(&row[*column])) return m->utf8;
  return {};
}

}  // namespace

std::string_view ObjectKindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kTable:
      return "table";
    case ObjectKind::kLinkedTable:
      return "linked table";
    case ObjectKind::kLinkedOdbcTable:
      return "linked ODBC table";
    case ObjectKind::kQuery:
      return "query";
    case ObjectKind::kOther:
      return "other";
  }
  // Reached only when kind holds a value outside the listed enumerators.
  return "other";
}

void RequireSystemTables(const Pager& pager, const std::vector<CatalogEntry>& entries) {
  // Each required name is a linear search of entries. Only table-kind entries count, so a query
  // with a system table's name does not satisfy the check.
  for (std::string_view name : kRequiredSystemTables) {
    auto found = std::find_if(entries.begin(), entries.end(), [&](const CatalogEntry& e) {
      return e.kind == ObjectKind::kTable && e.name == name;
    });
    if (found == entries.end()) {
      ThrowCorrupt(Where{pager.file_name(), kCatalogPage},
                   "the catalog has no row for the system table " + std::string(name));
    }
    if (name == kCatalogTableName && found->table_page != kCatalogPage) {
      ThrowCorrupt(Where{pager.file_name(), kCatalogPage},
                   "the catalog places itself on page " + std::to_string(found->table_page));
    }
  }
}

std::vector<CatalogEntry> ReadCatalog(Pager& pager, const TextCodec& text) {
  TableDefinition objects = ReadTableDefinition(pager, text, kCatalogPage);
  auto id = objects.FindColumn("Id");
  auto parent = objects.FindColumn("ParentId");
  auto name = objects.FindColumn("Name");
  auto type = objects.FindColumn("Type");
  auto flags = objects.FindColumn("Flags");
  auto database = objects.FindColumn("Database");
  auto foreign = objects.FindColumn("ForeignName");
  // Only these three columns are mandatory. ParentId, Flags, Database and ForeignName may be
  // absent and then yield 0 or empty text.
  if (!id || !name || !type) {
    ThrowCorrupt(Where{pager.file_name(), kCatalogPage},
                 "the catalog lacks its Id, Name or Type column");
  }
  std::vector<CatalogEntry> entries;
  ScanRows(pager, objects, [&](RowPointer, const ByteView& bytes) {
    Row row = DecodeRecord(objects, pager, text, bytes);
    CatalogEntry e;
    e.name = GetText(row, name);
    e.id = Get<std::int32_t>(row, id).value_or(0);
    e.parent_id = Get<std::int32_t>(row, parent).value_or(0);
    e.type = Get<std::int16_t>(row, type).value_or(0);
    // Flags is stored as a signed 32-bit value and reinterpreted as unsigned. Without a Flags
    // column the name prefix alone can mark a row as system.
    e.flags = static_cast<std::uint32_t>(Get<std::int32_t>(row, flags).value_or(0));
    e.kind = KindFromType(e.type);
    e.system = (e.flags & kSystemFlags) != 0 || e.name.starts_with("MSys");
    if (e.kind == ObjectKind::kTable)
      e.table_page = static_cast<std::uint32_t>(e.id) & kObjectIdPageMask;
    e.linked_database = GetText(row, database);
    e.foreign_name = GetText(row, foreign);
    entries.push_back(std::move(e));
  });
  return entries;
}

}  // namespace mdb
