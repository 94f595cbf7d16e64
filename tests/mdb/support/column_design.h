#pragma once
// A column for a table design in the engine tests.

#include <cstdint>

#include "mdb/table/table_design.h"

namespace mdbtest {

inline mdb::ColumnDesign Column(const char* name, mdb::ColumnType type, std::uint16_t size = 0) {
  mdb::ColumnDesign c;
  c.name = name;
  c.type = type;
  c.size = size;
  return c;
}

}  // namespace mdbtest
