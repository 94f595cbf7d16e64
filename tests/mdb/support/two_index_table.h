#pragma once
// A small table of the write tests: a long ID as its primary key, a text
// with a second, two-column index, and a Memo.

#include <string>

#include "mdb/table/table_design.h"

namespace mdbtest {

inline mdb::TableDesign TwoIndexTable(const std::string& name) {
  mdb::TableDesign design;
  design.name = name;
  design.columns = {{.name = "ID", .type = mdb::ColumnType::kLong},
                    {.name = "machine_type", .type = mdb::ColumnType::kText, .size = 50},
                    {.name = "text", .type = mdb::ColumnType::kMemo}};
  design.indexes = {{.name = "PrimaryKey", .columns = {{"ID", true}}, .primary = true},
                    {.name = "by_type", .columns = {{"machine_type", false}, {"ID", true}}}};
  return design;
}

}  // namespace mdbtest
