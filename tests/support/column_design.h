#pragma once
// A column for a table design in the tests, as DAO's CreateField makes one:
// no zero-length text, not required.

#include <cstdint>
#include <string>
#include <utility>

#include "mdb/table/table_design.h"

namespace testsupport {

inline mdb::ColumnDesign Column(std::string name, mdb::ColumnType type, std::uint16_t size = 0) {
  mdb::ColumnDesign c;
  c.name = std::move(name);
  c.type = type;
  c.size = size;
  return c;
}

}  // namespace testsupport
