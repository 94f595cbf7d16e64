#pragma once
// What a new table is made of, as a DAO table definition describes it:
// ordered columns (name, type, size) and optional indexes.

#include <cstdint>
#include <string>
#include <vector>

#include "mdb/base/column_type.h"

namespace mdb {

struct ColumnDesign {
  std::string name;
  ColumnType type = ColumnType::kText;
  // Text: characters (1-255; 0 means 255). Binary: bytes (1-255; 0 means
  // 255). Every other type has its fixed size and ignores this.
  std::uint16_t size = 0;
  bool autonumber = false;         // Long only: numbered by the engine
  bool allow_zero_length = false;  // Text/Memo: an empty text is accepted
  bool required = false;           // Null is refused
  bool fixed_length = false;       // Text only: stored full size in the fixed area
  bool auto_guid = false;          // Replication ID only: a new GUID for each new row
  bool hyperlink = false;          // Memo only: holds hyperlinks
  bool compressed_unicode = true;  // Jet 4 Text/Memo: stored with Unicode compression
  std::uint8_t precision = 18;     // Decimal only
  std::uint8_t scale = 0;          // Decimal only
};

struct IndexColumnDesign {
  std::string column;
  bool ascending = true;
};

struct IndexDesign {
  std::string name;
  std::vector<IndexColumnDesign> columns;
  bool primary = false;  // implies unique and required
  bool unique = false;
  bool ignore_nulls = false;
  bool required = false;  // Null in any key column is refused
};

struct TableDesign {
  std::string name;
  std::vector<ColumnDesign> columns;
  std::vector<IndexDesign> indexes;
  // The autonumber counter to start from: the last number given, so that a
  // rewritten table goes on numbering where the original stopped (0: from 1).
  std::uint32_t last_autonumber = 0;
};

}  // namespace mdb
