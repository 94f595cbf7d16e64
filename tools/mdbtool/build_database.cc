#include "build_database.h"

#include "mdb/database.h"
#include "platform/error.h"
#include "value_parse.h"

namespace mdbtool {
namespace {

constexpr const char* kSource = "mdbtool";

[[noreturn]] void Refuse(const std::string& what) {
  throw platform::Failure(5, kSource, what);
}

const nlohmann::json& Member(const nlohmann::json& object, const char* key,
                             const std::string& where) {
  if (!object.is_object() || !object.contains(key)) {
    Refuse(where + ": missing \"" + key + "\"");
  }
  return object.at(key);
}

bool Flag(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && object.at(key).is_boolean() &&
         object.at(key).get<bool>();
}

mdb::ColumnDesign ColumnDesignFromJson(const nlohmann::json& column, mdb::JetVersion version,
                                       const std::string& where) {
  mdb::ColumnDesign spec;
  spec.name = Member(column, "name", where).get<std::string>();
  std::string type = Member(column, "type", where).get<std::string>();
  auto parsed = mdb::ColumnTypeFromName(type);
  if (!parsed) Refuse(where + ": unknown column type '" + type + "'");
  spec.type = *parsed;
  // The dump gives stored bytes; a Jet 4 text column stores two per character.
  unsigned size = column.value("size", 0u);
  if (spec.type == mdb::ColumnType::kText && version == mdb::JetVersion::kJet4) size /= 2;
  if (spec.type == mdb::ColumnType::kText || spec.type == mdb::ColumnType::kBinary) {
    if (size > 255) Refuse(where + ": size " + std::to_string(size) + " is over 255");
    spec.size = static_cast<std::uint16_t>(size);
  }
  spec.autonumber = Flag(column, "autonumber");
  spec.allow_zero_length = Flag(column, "allow_zero_length");
  spec.required = column.contains("nullable") && !Flag(column, "nullable");
  if (spec.type == mdb::ColumnType::kDecimal) {
    spec.precision = column.value("precision", std::uint8_t{18});
    spec.scale = column.value("scale", std::uint8_t{0});
  }
  return spec;
}

mdb::IndexDesign IndexDesignFromJson(const nlohmann::json& index, const std::string& where) {
  mdb::IndexDesign spec;
  spec.name = Member(index, "name", where).get<std::string>();
  if (Flag(index, "foreign_key")) {
    Refuse(where + ": index '" + spec.name + "' is a relationship, which build does not make");
  }
  for (const auto& column : Member(index, "columns", where)) {
    spec.columns.push_back(
        {Member(column, "name", where).get<std::string>(), column.value("ascending", true)});
  }
  spec.primary = Flag(index, "primary");
  spec.unique = Flag(index, "unique");
  spec.ignore_nulls = Flag(index, "ignore_nulls");
  return spec;
}

void InsertRows(mdb::Database& db, const mdb::TableDesign& spec, const nlohmann::json& rows) {
  mdb::Table table = db.OpenTable(spec.name);
  std::size_t number = 0;
  for (const auto& json_row : rows) {
    ++number;
    std::string where = "table '" + spec.name + "' row " + std::to_string(number);
    if (!json_row.is_array() || json_row.size() != spec.columns.size()) {
      Refuse(where + ": expected " + std::to_string(spec.columns.size()) + " values");
    }
    mdb::Row row;
    for (std::size_t c = 0; c < spec.columns.size(); ++c) {
      row.push_back(ValueFromJson(json_row[c], spec.columns[c].type,
                                  where + " column '" + spec.columns[c].name + "'"));
    }
    table.Insert(row);
  }
}

}  // namespace

mdb::TableDesign TableDesignFromJson(const nlohmann::json& table, mdb::JetVersion version) {
  mdb::TableDesign spec;
  spec.name = Member(table, "name", "table").get<std::string>();
  std::string where = "table '" + spec.name + "'";
  for (const auto& column : Member(table, "columns", where)) {
    spec.columns.push_back(ColumnDesignFromJson(column, version, where));
  }
  if (table.contains("indexes")) {
    for (const auto& index : table.at("indexes")) {
      spec.indexes.push_back(IndexDesignFromJson(index, where));
    }
  }
  return spec;
}

void BuildDatabase(platform::Env& env, const std::string& path, const nlohmann::json& dump,
                   std::optional<mdb::JetVersion> version) {
  if (!version) {
    std::string format = dump.is_object() ? dump.value("format", "jet4") : "jet4";
    if (format != "jet3" && format != "jet4") Refuse("unknown format '" + format + "'");
    version = format == "jet3" ? mdb::JetVersion::kJet3 : mdb::JetVersion::kJet4;
  }
  const nlohmann::json& tables = Member(dump, "tables", "dump");
  std::vector<mdb::TableDesign> specs;
  for (const auto& table : tables) specs.push_back(TableDesignFromJson(table, *version));
  mdb::Database db = mdb::Database::Create(env, path, *version);
  for (std::size_t t = 0; t < specs.size(); ++t) {
    db.CreateTable(specs[t]);
    if (tables[t].contains("rows")) InsertRows(db, specs[t], tables[t].at("rows"));
  }
}

}  // namespace mdbtool
