// An index of a table definition and the Indexes collection: read from a
// stored table's logical indexes, and appended or deleted as one change of
// the table.

#include <algorithm>

#include "jet/connection.h"
#include "jet/errors.h"
#include "jet/table_def.h"
#include "mdb/text/letter_case.h"

namespace jet {
namespace {

constexpr const char* kSource = dao_source::kIndexes;

// Raises item-not-found, where `what` is either a position as digits or a quoted name; for
// example, position 5 gives "there is no index 5."
[[noreturn]] void ThrowNoIndex(const std::string& what) {
  ThrowDao(platform::err::kItemNotFound, kSource,
           "Item not found in this collection: there is no index " + what + ".");
}

}  // namespace

Index::Index(std::string name) : name_(std::move(name)) {}

// The field is text with size 0, whatever column it names, and belongs to no index until the index
// that holds it is appended.
Field Index::CreateField(std::string_view name) const {
  return Field(std::string(name), dao_type::kText, 0);
}

// Turns an index definition into the design the file creates. Each field becomes a key column in
// field order, ascending unless its attributes carry the descending bit, so attributes 0 mean
// ascending.
mdb::IndexDesign IndexDesignOf(Index& index) {
  mdb::IndexDesign design;
  design.name = index.Name();
  for (const Field& field : index.fields()) {
    const bool descending = (field.Attributes() & dao_attribute::kDescending) != 0;
    design.columns.push_back({field.Name(), !descending});
  }
  design.primary = index.Primary();
  design.unique = index.Unique();
  design.required = index.Required();
  design.ignore_nulls = index.IgnoreNulls();
  return design;
}

// Rebuilds the items from the table definition in the file state, dropping any unsaved ones. Every
// loaded index is marked stored, so Append refuses it.
void Indexes::Load() {
  FileState& file = connection_->file(kSource);
  std::shared_ptr<CachedTable> table = file.Table(table_, kSource);
  const mdb::TableDefinition& def = table->table.definition();
  items_.clear();
  for (const mdb::LogicalIndex& logical : def.logical_indexes) {
    Index index(logical.name);
    index.stored_ = true;
    index.primary_ = logical.kind == mdb::IndexKind::kPrimaryKey;
    // When the physical number lies past the physical list, the index keeps only its name and
    // primary flag, with no fields and no unique, required or ignore-nulls flags.
    if (logical.physical < def.physical_indexes.size()) {
      const mdb::PhysicalIndex& tree = def.physical_indexes[logical.physical];
      index.unique_ = tree.unique();
      index.required_ = tree.required();
      index.ignore_nulls_ = tree.ignore_nulls();
      for (const mdb::IndexColumn& key : tree.columns) {
        // at() throws std::out_of_range when a key names a column past the definition's columns.
        Field field(def.columns.at(key.column).name, dao_type::kText, 0);
        field.attributes_ = key.ascending ? 0 : dao_attribute::kDescending;
        index.fields_.items_.push_back(std::move(field));
      }
    }
    items_.push_back(std::move(index));
  }
  loaded_ = true;
}

void Indexes::EnsureLoaded() {
  // Without a connection the collection never loads and holds only the indexes appended to it.
  if (connection_ && !loaded_) Load();
}

std::int16_t Indexes::Count() {
  EnsureLoaded();
  return static_cast<std::int16_t>(items_.size());
}

Index& Indexes::Item(std::int16_t position) {
  EnsureLoaded();
  // For example, with 3 items both -1 and 3 throw.
  if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) {
    ThrowNoIndex(std::to_string(position));
  }
  return items_[position];
}

Index& Indexes::Item(std::string_view name) {
  EnsureLoaded();
  // The first index whose name SameLetters accepts is returned.
  for (Index& index : items_) {
    if (mdb::SameLetters(index.Name(), name)) return index;
  }
  ThrowNoIndex("'" + std::string(name) + "'");
}

// The checks run in order: already stored, no fields, name already taken. With a connection the
// file creates the index and the collection reloads, so the object passed in is not kept.
void Indexes::Append(Index index) {
  EnsureLoaded();
  if (index.stored_) {
    ThrowDao(platform::err::kAlreadyInCollection, kSource,
             "Cannot append: the index '" + index.Name() + "' is already in a collection.");
  }
  if (index.fields().Count() == 0) {
    ThrowDao(
        platform::err::kNoFieldDefined, kSource,
        "No field defined: the index '" + index.Name() + "' cannot be appended without fields.");
  }
  for (const Index& other : items_) {
    if (mdb::SameLetters(other.Name(), index.Name())) {
      ThrowDao(platform::err::kIndexExists, kSource,
               "The index '" + index.Name() + "' already exists.");
    }
  }
  if (connection_) {
    connection_->file(kSource).CreateIndex(table_, IndexDesignOf(index), kSource);
    Load();
    return;
  }
  items_.push_back(std::move(index));
}

void Indexes::Delete(std::string_view name) {
  // Item throws when nothing matches; the stored spelling is kept because the erase below compares
  // names exactly.
  const std::string stored = Item(name).Name();
  if (connection_) {
    connection_->file(kSource).DeleteIndex(table_, stored, kSource);
    Load();
    return;
  }
  std::erase_if(items_, [&](const Index& i) { return i.Name() == stored; });
}

void Indexes::Refresh() {
  // Unlike EnsureLoaded, this reloads even when already loaded.
  if (connection_) Load();
}

// Both begin and end load first; a Load between taking them would invalidate the iterators.
std::vector<Index>::iterator Indexes::begin() {
  EnsureLoaded();
  return items_.begin();
}

std::vector<Index>::iterator Indexes::end() {
  EnsureLoaded();
  return items_.end();
}

}  // namespace jet
