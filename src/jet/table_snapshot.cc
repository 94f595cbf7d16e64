/*
 * Holds a table's rows in memory, keyed by row pointer, and answers equality queries through
 * lookups built lazily per set of columns. Matching reduces the query's columns to a sorted,
 * deduplicated list and its values to one key string. It then finds or builds the Lookup for those
 * columns, whose buckets hold row pointers in ascending order. Store, StoreChanged and Remove
 * update every existing lookup from the old row still in rows_ before changing rows_, and each of
 * them raises changes_.
 */
#include "jet/table_snapshot.h"

#include <algorithm>

#include "jet/value_compare.h"

namespace jet {

TableSnapshot::TableSnapshot(mdb::Table& table) {
  table.Scan([&](mdb::RowPointer at, mdb::Row&& row) {
    // A scan visits rows in ascending address, so hinting at the end appends each row without a
    // search.
    rows_.emplace_hint(rows_.end(), at, PackedRow(row));
  });
}

TableSnapshot::TableSnapshot(const std::map<mdb::RowPointer, mdb::Row>& rows) {
  for (const auto& [at, row] : rows) rows_.emplace_hint(rows_.end(), at, PackedRow(row));
}

const PackedRow* TableSnapshot::Find(mdb::RowPointer at) const {
  auto it = rows_.find(at);
  return it == rows_.end() ? nullptr : &it->second;
}

// The key of the row's values in the columns; false when one is Null (such a
// row equals no value).
bool TableSnapshot::KeyOf(const std::vector<std::size_t>& columns, const PackedRow& row,
                          std::string& key) {
  key.clear();
  for (std::size_t column : columns) {
    // A column past the row's end counts as Null, so a short row joins no bucket for that lookup.
    if (column >= row.size()) return false;
    const mdb::Value value = row.Get(column);
    if (mdb::IsNull(value)) return false;
    AppendEqualityKey(key, value);
  }
  return true;
}

bool TableSnapshot::KeyOf(const std::vector<std::size_t>& columns, const mdb::Row& row,
                          std::string& key) {
  key.clear();
  for (std::size_t column : columns) {
    if (column >= row.size() || mdb::IsNull(row[column])) return false;
    AppendEqualityKey(key, row[column]);
  }
  return true;
}

void TableSnapshot::Drop(Lookup& lookup, const std::string& key, mdb::RowPointer at) {
  auto bucket = lookup.buckets.find(key);
  if (bucket == lookup.buckets.end()) return;
  Bucket& b = bucket->second;
  auto pos = std::lower_bound(b.begin(), b.end(), at);
  if (pos != b.end() && *pos == at) b.erase(pos);
  // An emptied bucket is erased, so any bucket Matching returns holds at least one address.
  if (b.empty()) lookup.buckets.erase(bucket);
}

void TableSnapshot::Add(Lookup& lookup, const std::string& key, mdb::RowPointer at) {
  Bucket& b = lookup.buckets[key];
  // Inserting at the lower bound keeps the bucket in ascending address, the order a full scan
  // gives.
  b.insert(std::lower_bound(b.begin(), b.end(), at), at);
}

TableSnapshot::Lookup& TableSnapshot::LookupFor(const std::vector<std::size_t>& columns) {
  auto it = lookups_.find(columns);
  if (it != lookups_.end()) return it->second;
  Lookup& lookup = lookups_[columns];
  lookup.columns = columns;
  std::string key;
  for (const auto& [at, row] : rows_) {
    // Only the first use of a column set walks every row. Later changes reach the lookup through
    // Store and Remove.
    if (KeyOf(columns, row, key)) lookup.buckets[key].push_back(at);  // rows_ is in stored order
  }
  return lookup;
}

const std::vector<mdb::RowPointer>& TableSnapshot::Matching(
    const std::vector<sql::EqualityTerm>& terms) {
  columns_.clear();
  for (const auto& term : terms) {
    // Suppose terms are col 3 = 1, col 1 = 'x', col 3 = 2. Then columns_ becomes {1, 3}, and the
    // key is built from 'x' and then 1; the second term on column 3 is not used.
    if (std::find(columns_.begin(), columns_.end(), term.column) == columns_.end()) {
      columns_.push_back(term.column);
    }
  }
  std::sort(columns_.begin(), columns_.end());
  // The key of the first term on each column, in column order.
  key_.clear();
  for (std::size_t column : columns_) {
    const auto term = std::find_if(terms.begin(), terms.end(),
                                   [&](const sql::EqualityTerm& t) { return t.column == column; });
    // A Null value matches nothing, since rows with Null in a key column never enter a bucket.
    if (mdb::IsNull(term->value)) return no_rows_;
    AppendEqualityKey(key_, term->value);
  }
  const Lookup& lookup = LookupFor(columns_);
  auto bucket = lookup.buckets.find(key_);
  if (bucket == lookup.buckets.end()) return no_rows_;
  return bucket->second;
}

void TableSnapshot::Store(mdb::RowPointer at, const mdb::Row& row) {
  Store(at, row, std::nullopt);
}

void TableSnapshot::StoreChanged(mdb::RowPointer at, const mdb::Row& row,
                                 std::span<const std::size_t> changed) {
  Store(at, row, changed);
}

// A changed row whose key columns keep their values stays in its buckets; a
// lookup on none of the changed columns is not looked at.
void TableSnapshot::Store(mdb::RowPointer at, const mdb::Row& row,
                          std::optional<std::span<const std::size_t>> changed) {
  ++changes_;
  auto it = rows_.find(at);
  const PackedRow* old = it == rows_.end() ? nullptr : &it->second;
  std::string old_key;
  std::string new_key;
  // A lookup is skipped only for a replaced row whose changed columns miss all of the lookup's
  // columns. binary_search relies on the lookup columns being ascending, which Matching's sort
  // gives. A new row, or a plain Store, always updates every lookup.
  const auto untouched = [&](const std::vector<std::size_t>& columns) {
    return old != nullptr && changed &&
           std::none_of(changed->begin(), changed->end(), [&](std::size_t c) {
             return std::binary_search(columns.begin(), columns.end(), c);
           });
  };
  for (auto& [columns, lookup] : lookups_) {
    if (untouched(columns)) continue;
    const bool had = old != nullptr && KeyOf(columns, *old, old_key);
    const bool has = KeyOf(columns, row, new_key);
    // The key is unchanged, so the row keeps its bucket position.
    if (had && has && old_key == new_key) continue;
    if (had) Drop(lookup, old_key, at);
    if (has) Add(lookup, new_key, at);
  }
  if (old != nullptr) {
    // it is still valid here, because rows_ has not been modified since the find.
    it->second = PackedRow(row);
  } else {
    rows_.emplace(at, PackedRow(row));
  }
}

void TableSnapshot::Remove(mdb::RowPointer at) {
  // changes_ rises even when no row was at the address.
  ++changes_;
  auto it = rows_.find(at);
  if (it == rows_.end()) return;
  std::string key;
  for (auto& [columns, lookup] : lookups_) {
    if (KeyOf(columns, it->second, key)) Drop(lookup, key, at);
  }
  rows_.erase(it);
}

}  // namespace jet
