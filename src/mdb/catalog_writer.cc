/*
 * Builds rows for the system tables MSysObjects and MSysACEs by column name, and scans those
 * tables to find the database owner, the inheritable rights of a container and the rows that hold
 * an Id. Put and Field quietly pass over a missing column or a value of another type, while
 * ColumnOf throws kCorruptDatabase when a column a scan depends on is absent.
 * ChangeStoredProperties first gathers the matching rows through RowsWithId, then reads, rewrites
 * and updates each one in turn.
 */
#include "mdb/catalog_writer.h"

#include <algorithm>

#include "mdb/base/errors.h"
#include "mdb/base/numeric_codec.h"
#include "platform/system_clock.h"

namespace mdb {
namespace {

// Turns the seconds since the Unix epoch into a fraction of a day.
constexpr double kSecondsPerDay = 86400.0;

// Leaves the row as it is when the table has no such column, so the same calls fit system tables
// that lack some optional columns.
void Put(const TableDefinition& table, Row& row, std::string_view column, Value value) {
  if (std::optional<std::size_t> at = table.FindColumn(column)) row[*at] = std::move(value);
}

// Unlike Put, a missing column here counts as a damaged file and throws, naming both the table and
// the column.
std::size_t ColumnOf(const TableDefinition& table, std::string_view column,
                     const std::string& table_name) {
  std::optional<std::size_t> at = table.FindColumn(column);
  if (!at) {
    ThrowFailure(platform::err::kCorruptDatabase,
                 "The system table " + table_name + " has no column " + std::string(column) + ".");
  }
  return *at;
}

template <typename T>
const T* Field(const Row& row, std::size_t at) {
  // Null when the row is shorter than the index or the value holds another type, so callers pass
  // over Null and unexpected values alike.
  return at < row.size() ? std::get_if<T>(&row[at]) : nullptr;
}

}  // namespace

double OleDateOf(std::chrono::system_clock::time_point when) {
  // The time is cut to whole milliseconds first. For example, a point 1.5 days after the Unix
  // epoch gives 129600000 ms, then 129600 s, then 1.5 days, which is added to kUnixEpochOleDays.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  return static_cast<double>(kUnixEpochOleDays) + static_cast<double>(ms) / 1000.0 / kSecondsPerDay;
}

Row CatalogRow(const TableDefinition& objects, const CatalogObject& object) {
  // Every column starts as Null and only the named ones are filled. LvProp stays Null when the
  // object has no properties, and both dates get the same value.
  Row row(objects.columns.size(), Null{});
  Put(objects, row, "Id", object.id);
  Put(objects, row, "ParentId", object.parent_id);
  Put(objects, row, "Name", Text{object.name});
  Put(objects, row, "Type", object.type);
  Put(objects, row, "Flags", object.flags);
  Put(objects, row, "DateCreate", Date{object.date});
  Put(objects, row, "DateUpdate", Date{object.date});
  Put(objects, row, "Owner", Binary{object.owner});
  if (!object.properties.empty()) Put(objects, row, "LvProp", Ole{object.properties});
  return row;
}

Row AceRow(const TableDefinition& aces, const AccessControlEntry& ace) {
  Row row(aces.columns.size(), Null{});
  Put(aces, row, "ObjectId", ace.object_id);
  Put(aces, row, "SID", Binary{ace.sid});
  Put(aces, row, "ACM", ace.acm);
  Put(aces, row, "FInheritable", ace.inheritable);
  return row;
}

std::int32_t TablesContainerId(const std::vector<CatalogEntry>& catalog,
                               const std::string& file_name) {
  for (const CatalogEntry& e : catalog) {
    // The first container that lies directly under the containers root and is named exactly Tables
    // wins; the name comparison is case sensitive.
    if (e.parent_id == kContainersRootId && e.name == "Tables") return e.id;
  }
  ThrowFailure(platform::err::kCorruptDatabase,
               "The catalog of '" + file_name + "' has no Tables container.");
}

std::vector<std::byte> DatabaseOwner(Table& objects) {
  const std::size_t name = ColumnOf(objects.definition(), "Name", "MSysObjects");
  const std::size_t owner = ColumnOf(objects.definition(), "Owner", "MSysObjects");
  std::vector<std::byte> found;
  // Every row is scanned, so when several rows are named MSysDb the last one read decides. The
  // result is empty when no such row has a Binary Owner.
  objects.Scan([&](RowPointer, Row&& row) {
    const Text* text = Field<Text>(row, name);
    const Binary* sid = Field<Binary>(row, owner);
    if (text && sid && text->utf8 == "MSysDb") found = sid->bytes;
  });
  return found;
}

std::vector<AccessControlEntry> NewTableAces(Table& aces, std::int32_t container_id,
                                             std::int32_t table_id,
                                             const std::vector<std::byte>& owner) {
  const TableDefinition& def = aces.definition();
  const std::size_t object = ColumnOf(def, "ObjectId", "MSysACEs");
  const std::size_t sid = ColumnOf(def, "SID", "MSysACEs");
  const std::size_t acm = ColumnOf(def, "ACM", "MSysACEs");
  const std::size_t inheritable = ColumnOf(def, "FInheritable", "MSysACEs");
  std::vector<AccessControlEntry> out;
  bool first = true;
  aces.Scan([&](RowPointer, Row&& row) {
    const std::int32_t* id = Field<std::int32_t>(row, object);
    const bool* inherit = Field<bool>(row, inheritable);
    const Binary* account = Field<Binary>(row, sid);
    const std::int32_t* rights = Field<std::int32_t>(row, acm);
    // Only rows of the container with FInheritable true, an SID and an ACM of the expected types
    // count; any other row leaves the first slot unused.
    if (!id || *id != container_id || !inherit || !*inherit || !account || !rights) return;
    // The grantee of the first qualifying row becomes the database owner, unless the owner is
    // empty; every later row keeps its own SID.
    std::vector<std::byte> grantee = first && !owner.empty() ? owner : account->bytes;
    first = false;
    // Rights are merged per grantee. If the owner also has an inheritable row of its own, ACM 1
    // from the first row and ACM 4 from the owner's row give a single row with ACM 5.
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const AccessControlEntry& a) { return a.sid == grantee; });
    if (same != out.end()) {
      same->acm |= *rights;
    } else {
      out.push_back({table_id, std::move(grantee), *rights, false});
    }
  });
  return out;
}

std::vector<RowPointer> RowsWithId(Table& table, std::string_view column, std::int32_t id) {
  const std::size_t at = ColumnOf(table.definition(), column, table.name());
  std::vector<RowPointer> rows;
  table.Scan([&](RowPointer where, Row&& row) {
    if (const std::int32_t* v = Field<std::int32_t>(row, at); v && *v == id) rows.push_back(where);
  });
  return rows;
}

void ChangeStoredProperties(Table& objects, std::int32_t id, const PropertiesChange& change) {
  const TableDefinition& def = objects.definition();
  const std::optional<std::size_t> props = def.FindColumn("LvProp");
  if (!props) return;
  // RowsWithId finishes its whole scan before any row here is read again or updated.
  for (RowPointer at : RowsWithId(objects, "Id", id)) {
    std::optional<Row> row = objects.ReadRow(at);
    if (!row) continue;
    const Ole* blob = std::get_if<Ole>(&(*row)[*props]);
    // A value that is neither Ole nor Null is left untouched; a Null LvProp reaches the change as
    // an empty span.
    if (!blob && !IsNull((*row)[*props])) continue;
    std::optional<std::vector<std::byte>> changed =
        change(blob ? std::span<const std::byte>(blob->bytes) : std::span<const std::byte>());
    if (!changed) continue;
    (*row)[*props] = Ole{std::move(*changed)};
    // DateUpdate is set only on rows the change actually rewrote, and only when the table has that
    // column.
    if (std::optional<std::size_t> updated = def.FindColumn("DateUpdate")) {
      (*row)[*updated] = Date{OleDateOf(platform::SystemNow())};
    }
    objects.Update(at, *row);
  }
}

}  // namespace mdb
