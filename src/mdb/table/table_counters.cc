/*
 * Writes the row count, next autonumber and each physical index's entry count in place on the
 * first definition page. When the per-index entries would run past that page, it rewrites the
 * whole definition instead.
 */
#include "mdb/table/table_counters.h"

#include "mdb/base/little_endian.h"
#include "mdb/table/table_definition_writer.h"

namespace mdb {
namespace {

// Matches the +4 offset at which ReadPhysicalIndexes reads entry_count.
constexpr std::size_t kIndexCountOffset = 4;  // within each per-index entry

}  // namespace

void WriteTableCounters(Pager& pager, TableDefinition& table) {
  const Format& format = pager.format();
  const std::size_t end =
      format.tdef_header_size + table.physical_indexes.size() * format.tdef_index_count_entry;
  if (end > format.page_size) {
    WriteTableDefinition(pager, table);
    return;
  }
  PageBuffer& page = pager.Modify(table.page);
  StoreU32(page, format.tdef_row_count, table.row_count);
  StoreU32(page, format.tdef_autonumber, table.next_autonumber);
  for (std::size_t i = 0; i < table.physical_indexes.size(); ++i) {
    StoreU32(page, format.tdef_header_size + i * format.tdef_index_count_entry + kIndexCountOffset,
             table.physical_indexes[i].entry_count);
  }
}

}  // namespace mdb
