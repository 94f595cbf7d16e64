#pragma once
// The rows of one table version in memory, in stored order (ascending row
// address, as a scan visits them), each packed (see PackedRow), with lookups for equality queries:
// for a set of columns, the normalized values of those columns (see AppendEqualityKey) lead to the
// addresses of the rows holding them, in stored order. A lookup is built on first use and kept up
// to date when rows are changed through this snapshot, so that a query finds exactly the rows a
// full scan would find.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/packed_row.h"
#include "jet/sql_binder.h"
#include "mdb/database.h"

namespace jet {

class TableSnapshot {
 public:
  // Reads every row of the table.
  explicit TableSnapshot(mdb::Table& table);
  // Rows already read, by address.
  explicit TableSnapshot(const std::map<mdb::RowPointer, mdb::Row>& rows);

  const std::map<mdb::RowPointer, PackedRow>& rows() const { return rows_; }
  const PackedRow* Find(mdb::RowPointer at) const;
  // Which snapshot of its file state this is (given by the file state), and
  // a count that rises with every row stored or removed through it: while
  // both stay, every row is as it was.
  void SetSerial(std::uint64_t serial) { serial_ = serial; }
  std::uint64_t serial() const { return serial_; }
  std::uint64_t changes() const { return changes_; }

  // Addresses, in stored order, of the rows whose columns equal every
  // term's value (terms on one column after the first are not used here).
  // The list is the snapshot's own: valid until a row is stored or removed.
  const std::vector<mdb::RowPointer>& Matching(const std::vector<sql::EqualityTerm>& terms);

  // Keeps the snapshot equal to the table after a row was stored at `at`
  // (added or replaced), or removed.
  void Store(mdb::RowPointer at, const mdb::Row& row);
  // The same for a stored row of which only the `changed` columns differ
  // from the row kept.
  void StoreChanged(mdb::RowPointer at, const mdb::Row& row, std::span<const std::size_t> changed);
  void Remove(mdb::RowPointer at);

 private:
  using Bucket = std::vector<mdb::RowPointer>;
  struct Lookup {
    std::vector<std::size_t> columns;  // ascending
    std::unordered_map<std::string, Bucket> buckets;
  };

  static bool KeyOf(const std::vector<std::size_t>& columns, const PackedRow& row,
                    std::string& key);
  static bool KeyOf(const std::vector<std::size_t>& columns, const mdb::Row& row, std::string& key);
  static void Drop(Lookup& lookup, const std::string& key, mdb::RowPointer at);
  static void Add(Lookup& lookup, const std::string& key, mdb::RowPointer at);
  Lookup& LookupFor(const std::vector<std::size_t>& columns);
  void Store(mdb::RowPointer at, const mdb::Row& row,
             std::optional<std::span<const std::size_t>> changed);

  std::map<mdb::RowPointer, PackedRow> rows_;
  std::uint64_t serial_ = 0;
  const std::vector<mdb::RowPointer> no_rows_;
  // Working storage of Matching.
  std::vector<std::size_t> columns_;
  std::string key_;
  std::uint64_t changes_ = 0;
  std::map<std::vector<std::size_t>, Lookup> lookups_;
};

}  // namespace jet
