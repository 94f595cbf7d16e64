/*
 * Builds a new database file from a dump's JSON. BuildDatabase first settles the Jet version,
 * either the one asked for or the one named by the dump's "format". It turns each dump table into
 * a design through TableDesignFromJson, which uses ColumnDesignFromJson and IndexDesignFromJson,
 * then applies any autonumber counters by position. Fill creates the file at the temporary path in
 * one transaction and stores rows through InsertRows, which share one RowCount for progress. Only
 * after Fill and the optional verify succeed is the temporary copied over the target; any
 * exception removes the temporary and is rethrown.
 */
#include "build_database.h"

#include "mdb/database.h"
#include "platform/error.h"
#include "progress.h"
#include "value_parse.h"

namespace mdbtool {
namespace {

constexpr const char* kSource = "mdbtool";

// Every refusal of a malformed dump goes through here, with number 5 and source "mdbtool".
[[noreturn]] void Refuse(const std::string& what) {
  throw platform::Failure(5, kSource, what);
}

// A non-object, such as an array where an object belongs, counts as missing the key, so the
// message names `where` instead of coming from the JSON library.
const nlohmann::json& Member(const nlohmann::json& object, const char* key,
                             const std::string& where) {
  if (!object.is_object() || !object.contains(key)) {
    Refuse(where + ": missing \"" + key + "\"");
  }
  return object.at(key);
}

// A key that is absent or not a JSON Boolean reads as false, so "hidden": 1 or "hidden": "true"
// does not set a flag. A non-object also reads as false.
bool Flag(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && object.at(key).is_boolean() &&
         object.at(key).get<bool>();
}

// `version` is the database being made and `dumped` the one the dump came from; the two differ
// when a version is forced over the dump's format.
mdb::ColumnDesign ColumnDesignFromJson(const nlohmann::json& column, mdb::JetVersion version,
                                       mdb::JetVersion dumped, const std::string& where) {
  mdb::ColumnDesign design;
  design.name = Member(column, "name", where).get<std::string>();
  std::string type = Member(column, "type", where).get<std::string>();
  auto parsed = mdb::ColumnTypeFromName(type);
  if (!parsed) Refuse(where + ": unknown column type '" + type + "'");
  design.type = *parsed;
  // The dump gives stored bytes; a Jet 4 text column stores two per character.
  unsigned size = column.value("size", 0u);
  // Example: a Jet 4 Text column dumped with size 100 becomes 50 characters, while a Jet 3 one
  // stays 100. The 255 check below runs on the halved value, so a Jet 4 size of 510 passes as 255.
  if (design.type == mdb::ColumnType::kText && version == mdb::JetVersion::kJet4) size /= 2;
  // Only Text and Binary take a size; for other types "size" is read but not used.
  if (design.type == mdb::ColumnType::kText || design.type == mdb::ColumnType::kBinary) {
    if (size > 255) Refuse(where + ": size " + std::to_string(size) + " is over 255");
    design.size = static_cast<std::uint16_t>(size);
  }
  design.autonumber = Flag(column, "autonumber");
  design.allow_zero_length = Flag(column, "allow_zero_length");
  // Required only when "nullable" is present and is not a true Boolean; a dump without the key
  // leaves the column optional.
  design.required = column.contains("nullable") && !Flag(column, "nullable");
  // A dump says "fixed" of every fixed-size type; only Text has a choice.
  design.fixed_length = design.type == mdb::ColumnType::kText && Flag(column, "fixed");
  design.auto_guid = Flag(column, "auto_guid");
  design.hyperlink = Flag(column, "hyperlink");
  // Unicode compression is Jet 4's: a Jet 3 dump says false of every column,
  // which means nothing for a Jet 4 file, so the engine's default stays then.
  if (version == mdb::JetVersion::kJet4 && dumped == mdb::JetVersion::kJet4 &&
      column.contains("compressed_unicode"))
    design.compressed_unicode = Flag(column, "compressed_unicode");
  // When the dump omits them, precision defaults to 18 and scale to 0.
  if (design.type == mdb::ColumnType::kDecimal) {
    design.precision = column.value("precision", std::uint8_t{18});
    design.scale = column.value("scale", std::uint8_t{0});
  }
  return design;
}

// Index columns keep the dump's order, and a column without "ascending" is ascending.
mdb::IndexDesign IndexDesignFromJson(const nlohmann::json& index, const std::string& where) {
  mdb::IndexDesign design;
  design.name = Member(index, "name", where).get<std::string>();
  if (Flag(index, "foreign_key")) {
    Refuse(where + ": index '" + design.name + "' is a relationship, which build does not make");
  }
  for (const auto& column : Member(index, "columns", where)) {
    design.columns.push_back(
        {Member(column, "name", where).get<std::string>(), column.value("ascending", true)});
  }
  design.primary = Flag(index, "primary");
  design.unique = Flag(index, "unique");
  design.ignore_nulls = Flag(index, "ignore_nulls");
  return design;
}

// Rows stored so far of how many, for the progress line.
struct RowCount {
  // Null when no progress is to be shown; done and total are shared across every table of one
  // build.
  Progress* progress = nullptr;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// Each row must be an array with exactly one value per designed column. Values are converted by
// position with that column's type, and row numbers in messages count from 1.
void InsertRows(mdb::Database& db, const mdb::TableDesign& design, const nlohmann::json& rows,
                RowCount& count) {
  mdb::Table table = db.OpenTable(design.name);
  std::size_t number = 0;
  for (const auto& json_row : rows) {
    ++number;
    std::string where = "table '" + design.name + "' row " + std::to_string(number);
    // Example: for a table of 3 columns, the row [1, 2] fails with "expected 3 values".
    if (!json_row.is_array() || json_row.size() != design.columns.size()) {
      Refuse(where + ": expected " + std::to_string(design.columns.size()) + " values");
    }
    mdb::Row row;
    for (std::size_t c = 0; c < design.columns.size(); ++c) {
      row.push_back(ValueFromJson(json_row[c], design.columns[c].type,
                                  where + " column '" + design.columns[c].name + "'"));
    }
    table.Insert(row);
    if (count.progress) count.progress->Show(++count.done, count.total);
  }
}

// Creates the database at `at` with the tables and rows, and syncs it.
void Fill(platform::Env& env, const std::string& at, const std::string& title,
          mdb::JetVersion version, const std::vector<mdb::TableDesign>& designs,
          const nlohmann::json& tables, Progress* progress) {
  // The total is summed over every table before any insert so that progress shows a fraction; a
  // table without "rows" adds 0.
  RowCount count{progress, 0, 0};
  for (const auto& table : tables)
    count.total += table.value("rows", nlohmann::json::array()).size();
  // Made as Access makes a database, so that other programs take it for an
  // Access file of its version.
  mdb::Database db = mdb::Database::Create(env, at, version, mdb::Database::Maker::kAccess, title);
  // One transaction: the file is written and synced once, not per row.
  db.BeginTransaction();
  // designs was built from tables in the same order, so tables[t] is the dump entry of designs[t].
  for (std::size_t t = 0; t < designs.size(); ++t) {
    db.CreateTable(designs[t]);
    if (tables[t].contains("rows")) InsertRows(db, designs[t], tables[t].at("rows"), count);
  }
  db.CommitTransaction();
}

// Stat comes first so that a temporary that was never made is not an error. Being noexcept, this
// can run inside a catch handler without replacing the exception being reported.
void RemoveQuietly(platform::Env& env, const std::string& path) noexcept {
  try {
    if (env.Stat(path)) env.RemoveFile(path);
  } catch (...) {
    // The failure that stopped the build is the one to report.
  }
}

}  // namespace

// Examples: "C:\data\Sales.mdb" gives "Sales" and "a.b.mdb" gives "a.b"; ".hidden" stays
// ".hidden", because a dot at position 0 is not taken as an extension.
std::string TitleOf(const std::string& path) {
  const std::size_t folder = path.find_last_of("/\\");
  std::string name = folder == std::string::npos ? path : path.substr(folder + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Example: "out.mdb" gives "out.mdb.build-tmp".
std::string TemporaryPath(const std::string& path) {
  return path + ".build-tmp";
}

mdb::TableDesign TableDesignFromJson(const nlohmann::json& table, mdb::JetVersion version,
                                     mdb::JetVersion dumped) {
  mdb::TableDesign design;
  // A table without a name cannot be named yet, so its message says only "table".
  design.name = Member(table, "name", "table").get<std::string>();
  std::string where = "table '" + design.name + "'";
  for (const auto& column : Member(table, "columns", where)) {
    design.columns.push_back(ColumnDesignFromJson(column, version, dumped, where));
  }
  // "indexes" is optional; a table without it gets no indexes.
  if (table.contains("indexes")) {
    for (const auto& index : table.at("indexes")) {
      design.indexes.push_back(IndexDesignFromJson(index, where));
    }
  }
  return design;
}

void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   std::optional<mdb::JetVersion> version) {
  BuildOptions options;
  options.version = version;
  BuildDatabase(env, path, dump, options);
}

void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   const BuildOptions& options) {
  std::optional<mdb::JetVersion> version = options.version;
  // A dump that is not an object, or that has no "format", counts as jet4.
  const std::string format = dump.is_object() ? dump.value("format", "jet4") : "jet4";
  const bool known = format == "jet3" || format == "jet4";
  // An unknown format is accepted only when a version is given; the dump is then read as if that
  // version had made it.
  if (!version && !known) Refuse("unknown format '" + format + "'");
  // Example: format "jet3" with no version given makes both dumped and version Jet 3.
  const mdb::JetVersion dumped = !known             ? *version
                                 : format == "jet3" ? mdb::JetVersion::kJet3
                                                    : mdb::JetVersion::kJet4;
  if (!version) version = dumped;
  const nlohmann::json& tables = Member(dump, "tables", "dump");
  std::vector<mdb::TableDesign> designs;
  for (const auto& table : tables) designs.push_back(TableDesignFromJson(table, *version, dumped));
  // Counters are applied by position. Extra counters beyond the tables are ignored, and tables
  // beyond the list keep the design's default.
  for (std::size_t t = 0; t < designs.size() && t < options.last_autonumbers.size(); ++t) {
    designs[t].last_autonumber = options.last_autonumbers[t];
  }
  // Unless replace is set, the build is refused when the path is an ordinary file or when Stat
  // finds anything there.
  if (!options.replace && (env.IsOrdinaryFile(path) || env.Stat(path))) {
    throw platform::Failure(platform::err::kDatabaseExists, "mdb",
                            "The database '" + path + "' already exists.");
  }
  const std::string temporary = TemporaryPath(path);
  if (env.Stat(temporary)) env.RemoveFile(temporary);  // left by a build that was killed
  try {
    Fill(env, temporary, options.title.empty() ? TitleOf(path) : options.title, *version, designs,
         tables, options.progress);
    // verify opens the temporary afresh after Fill has committed and its database has gone out of
    // scope.
    if (options.verify) {
      mdb::Database built = mdb::Database::Open(env, temporary);
      options.verify(built);
    }
    // The output is touched only after the build and verify have succeeded; a failed copy also
    // goes through the catch that removes the temporary.
    env.CopyFileReplacing(temporary, path);
  } catch (...) {
    RemoveQuietly(env, temporary);
    throw;
  }
  // This removal lies outside the try, so a failure here propagates with the output already in
  // place.
  env.RemoveFile(temporary);
}

}  // namespace mdbtool
