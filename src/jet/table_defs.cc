/*
 * Implements the TableDefs collection of a connection's file. Its items are stored definitions,
 * one per catalog table, system tables included. Refresh reads them on the first Count, Item or
 * iteration. Append creates a table in the file from an unstored TableDef, and Delete drops one.
 * Each stored definition hands the connection and table name to its Fields and Indexes, so those
 * collections read and change the file themselves.
 */
#include "jet/column_types.h"
#include "jet/connection.h"
#include "jet/database.h"
#include "jet/errors.h"
#include "mdb/text/letter_case.h"

namespace jet {
namespace {

constexpr const char* kSource = dao_source::kTableDefs;

// Fields of an unstored definition are not read from the file, so the design takes the fields in
// the order they were appended. An invalid field type throws with the TableDefs source.
mdb::TableDesign DesignOf(TableDef& definition) {
  mdb::TableDesign design;
  design.name = definition.Name();
  for (const Field& field : definition.fields())
    design.columns.push_back(ColumnDesignOf(field, kSource));
  for (Index& index : definition.indexes()) design.indexes.push_back(IndexDesignOf(index));
  return design;
}

}  // namespace

TableDef TableDefs::StoredTableDef(const std::string& name,
                                   const std::shared_ptr<Connection>& connection) {
  TableDef definition(name);
  // Being stored makes Append refuse this definition and makes fields() load from the file on
  // first use.
  definition.stored_ = true;
  definition.fields_.connection_ = connection;
  definition.fields_.table_ = name;
  definition.indexes_.connection_ = connection;
  definition.indexes_.table_ = name;
  return definition;
}

namespace {

// The catalog name of a local table, letter case ignored.
const mdb::CatalogEntry* FindTable(FileState& file, std::string_view name) {
  // System tables are included, so Delete can find them by name too.
  for (const mdb::CatalogEntry* entry : file.db().Tables(/*include_system=*/true)) {
    if (mdb::SameLetters(entry->name, name)) return entry;
  }
  return nullptr;
}

}  // namespace

TableDefs::TableDefs(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

void TableDefs::Refresh() {
  FileState& file = connection_->file(kSource);
  // Clearing invalidates references returned by earlier Item calls.
  items_.clear();
  for (const mdb::CatalogEntry* entry : file.db().Tables(/*include_system=*/true)) {
    items_.push_back(StoredTableDef(entry->name, connection_));
  }
  loaded_ = true;
}

std::int16_t TableDefs::Count() {
  if (!loaded_) Refresh();
  return static_cast<std::int16_t>(items_.size());
}

TableDef& TableDefs::Item(std::int16_t position) {
  if (!loaded_) Refresh();
  if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) {
    ThrowDao(platform::err::kItemNotFound, kSource,
             "Item not found in this collection: there is no table definition " +
                 std::to_string(position) + ".");
  }
  return items_[position];
}

TableDef& TableDefs::Item(std::string_view name) {
  if (!loaded_) Refresh();
  for (TableDef& definition : items_) {
    if (mdb::SameLetters(definition.Name(), name)) return definition;
  }
  ThrowDao(platform::err::kItemNotFound, kSource,
           "Item not found in this collection: there is no table '" + std::string(name) + "'.");
}

void TableDefs::Delete(std::string_view name) {
  FileState& file = connection_->file(kSource);
  // The catalog is searched directly, so Delete works before items_ is loaded.
  const mdb::CatalogEntry* entry = FindTable(file, name);
  if (!entry) {
    ThrowDao(platform::err::kItemNotFound, kSource,
             "Item not found in this collection: there is no table '" + std::string(name) + "'.");
  }
  // The file's own spelling is copied before the table is dropped. It is then used for the
  // exact-match removal from items_.
  std::string stored = entry->name;
  file.DeleteTable(stored, kSource);
  std::erase_if(items_, [&](const TableDef& d) { return d.Name() == stored; });
}

void TableDefs::Append(TableDef definition) {
  FileState& file = connection_->file(kSource);
  if (definition.stored_) {
    ThrowDao(platform::err::kAlreadyInCollection, kSource,
             "Cannot append: the table definition '" + definition.Name() +
                 "' is already in a collection.");
  }
  // A name is taken by any catalog object not of kind kOther, in any letter case.
  for (const mdb::CatalogEntry& entry : file.db().catalog()) {
    if (entry.kind != mdb::ObjectKind::kOther && mdb::SameLetters(entry.name, definition.Name())) {
      ThrowDao(platform::err::kTableExists, kSource,
               "Table '" + definition.Name() + "' already exists.");
    }
  }
  if (definition.fields().Count() == 0) {
    ThrowDao(platform::err::kNoFieldDefined, kSource,
             "No field defined: the table definition '" + definition.Name() +
                 "' cannot be appended without fields.");
  }
  file.CreateTable(DesignOf(definition), kSource);
  // When items_ has not yet been read, nothing is pushed, because the next Refresh finds the new
  // table in the catalog.
  if (loaded_) items_.push_back(StoredTableDef(definition.Name(), connection_));
}

std::vector<TableDef>::iterator TableDefs::begin() {
  if (!loaded_) Refresh();
  return items_.begin();
}

std::vector<TableDef>::iterator TableDefs::end() {
  if (!loaded_) Refresh();
  return items_.end();
}

}  // namespace jet
