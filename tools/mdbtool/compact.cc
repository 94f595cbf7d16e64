/*
 * Compacts a database by sending it through a dump. The database is read into JSON with its rows,
 * and an in-place compact that would lose objects is refused. Each table's autonumber counter and
 * the Jet version are recorded before the reading database goes out of scope. Relationship indexes
 * are then dropped and the file is rebuilt with BuildDatabase. The verify hook dumps the built
 * database and compares it with that dump, both stripped of the layout keys, so the result is put
 * in place only when the two match.
 */
#include "compact.h"

#include <nlohmann/json.hpp>

#include "build_database.h"
#include "dump_json.h"
#include "mdb/database.h"
#include "open_for_reading.h"
#include "platform/error.h"
#include "platform/error_numbers.h"
#include "progress.h"

namespace mdbtool {
namespace {

using nlohmann::json;

// Keys of a dump that a rewrite may change: where things lie in the file.
constexpr const char* kLayoutKeys[] = {"column_number", "var_index", "fixed_offset", "root_page",
                                       "physical_index"};

// Lists every catalog entry other than a table or kOther, then every foreign-key index found in
// the dump, one description each.
std::vector<std::string> UnkeptObjects(const mdb::Database& db, const json& dump) {
  std::vector<std::string> unkept;
  for (const mdb::CatalogEntry& entry : db.catalog()) {
    if (entry.kind == mdb::ObjectKind::kTable || entry.kind == mdb::ObjectKind::kOther) continue;
    unkept.push_back(std::string(mdb::ObjectKindName(entry.kind)) + " '" + entry.name + "'");
  }
  for (const json& table : dump.at("tables")) {
    for (const json& index : table.value("indexes", json::array())) {
      if (!index.value("foreign_key", false)) continue;
      unkept.push_back("relationship index '" + index.value("name", "") + "' of table '" +
                       table.value("name", "") + "'");
    }
  }
  return unkept;
}

// The dump without the relationships' indexes, which the rewrite leaves out.
json WithoutRelationships(json dump) {
  // Every table gets an "indexes" array, even one that had none before.
  for (json& table : dump.at("tables")) {
    json kept = json::array();
    for (json& index : table.value("indexes", json::array())) {
      if (!index.value("foreign_key", false)) kept.push_back(std::move(index));
    }
    table["indexes"] = std::move(kept);
  }
  return dump;
}

// Both sides of the comparison lose the same keys, so tables whose columns or indexes merely lie
// elsewhere in the new file still compare equal.
json WithoutLayout(json dump) {
  for (json& table : dump.at("tables")) {
    for (const char* section : {"columns", "indexes"}) {
      for (json& item : table[section]) {
        for (const char* key : kLayoutKeys) item.erase(key);
      }
    }
  }
  return dump;
}

// Counters follow db.Tables() order, the same order DumpJson uses when no single table is asked
// for, so counter t belongs to dump table t.
std::vector<std::uint32_t> AutonumberCounters(mdb::Database& db) {
  std::vector<std::uint32_t> counters;
  for (const mdb::CatalogEntry* entry : db.Tables()) {
    counters.push_back(db.OpenTable(entry->name).definition().next_autonumber);
  }
  return counters;
}

// The first difference between the original and the rewritten dump.
void RequireSame(const json& original, mdb::Database& built) {
  // Here `original` is the dump after WithoutRelationships, which matches a built database that
  // holds no relationships.
  const json expected = WithoutLayout(original);
  const json actual = WithoutLayout(DumpJson(built, "", /*with_rows=*/true));
  if (actual == expected) return;
  // The difference is a JSON patch, cut to its first 300 characters for the message.
  const json difference = json::diff(expected, actual);
  throw platform::Failure(platform::err::kInvalidArgument, "mdbtool",
                          "the rewritten database would differ from the original (" +
                              difference.dump().substr(0, 300) + "); nothing was written");
}

}  // namespace

std::vector<std::string> NotKeptByCompact(platform::Env& env, const std::string& path) {
  mdb::Database db = OpenDatabaseForReading(env, path);
  return UnkeptObjects(db, DumpJson(db, "", /*with_rows=*/false));
}

void CompactDatabase(platform::Env& env, const std::string& path, const std::string& out) {
  json dump;
  BuildOptions options;
  {
    // Closed before the rewrite is put into place: a system may refuse to
    // replace an open file.
    mdb::Database db = OpenDatabaseForReading(env, path);
    dump = DumpJson(db, "", /*with_rows=*/true);
    const std::vector<std::string> unkept = UnkeptObjects(db, dump);
    // Only an in-place compact is refused for losses; a compact to OUT goes ahead and leaves the
    // unkept objects out.
    if (out.empty() && !unkept.empty()) {
      throw platform::Failure(
          platform::err::kInvalidArgument, "mdbtool",
          "compacting '" + path + "' in place would lose " + unkept.front() +
              (unkept.size() > 1 ? " and " + std::to_string(unkept.size() - 1) + " more" : "") +
              "; give OUT to write a copy without them");
    }
    options.last_autonumbers = AutonumberCounters(db);
    options.version = db.format().version;
  }
  // Relationships are removed only here, after UnkeptObjects has seen them.
  dump = WithoutRelationships(std::move(dump));
  Progress progress(env, "compact", "rows");
  // Replacing is allowed only in place; an OUT that already exists is refused by BuildDatabase.
  options.replace = out.empty();
  options.title = TitleOf(path);
  options.progress = &progress;
  // The hook captures dump by reference, which stays alive until BuildDatabase returns.
  options.verify = [&dump](mdb::Database& built) { RequireSame(dump, built); };
  BuildDatabase(env, out.empty() ? path : out, dump, options);
}

}  // namespace mdbtool
