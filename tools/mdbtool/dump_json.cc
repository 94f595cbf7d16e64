/*
 * Builds one JSON document from an open database: its format name, code page and sort order, then
 * for each table its columns, its indexes and, when asked, its rows. Tables are opened one at a
 * time. Rows come from Scan in its order, and each value passes through ValueToJson.
 */
#include "dump_json.h"

#include <vector>

#include "value_text.h"

namespace mdbtool {
namespace {

std::vector<std::string> TableNames(mdb::Database& db, const std::string& only) {
  // With a table named, only that table is dumped, under the name that Find returns.
  if (!only.empty()) return {db.Find(only).name};
  std::vector<std::string> names;
  for (const mdb::CatalogEntry* e : db.Tables()) names.push_back(e->name);
  return names;
}

nlohmann::json RowsToJson(mdb::Table& table) {
  nlohmann::json rows = nlohmann::json::array();
  table.Scan([&](mdb::RowPointer, mdb::Row&& row) {
    nlohmann::json r = nlohmann::json::array();
    for (const auto& v : row) r.push_back(ValueToJson(v));
    rows.push_back(std::move(r));
  });
  return rows;
}

}  // namespace

nlohmann::json DumpJson(mdb::Database& db, const std::string& only, bool with_rows) {
  nlohmann::json out;
  // The top-level keys "format" and "tables" are the ones BuildDatabase reads back.
  out["format"] = std::string(db.format().name());
  out["code_page"] = db.header().code_page;
  out["sort_order"] = db.header().sort_order;
  out["tables"] = nlohmann::json::array();
  for (const std::string& name : TableNames(db, only)) {
    mdb::Table table = db.OpenTable(name);
    nlohmann::json t;
    t["name"] = name;
    t["columns"] = nlohmann::json::array();
    for (const auto& c : table.definition().columns) t["columns"].push_back(ColumnToJson(c));
    t["indexes"] = IndexesToJson(table.definition());
    if (with_rows) t["rows"] = RowsToJson(table);
    out["tables"].push_back(std::move(t));
  }
  return out;
}

}  // namespace mdbtool
