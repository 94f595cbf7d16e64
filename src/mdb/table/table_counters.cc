#include "mdb/table/table_counters.h"

#include "mdb/table/table_definition_writer.h"

namespace mdb {
namespace {

constexpr std::size_t kIndexCountOffset = 4;  // within each per-index entry

void PutU32(PageBuffer& page, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) page[at + i] = static_cast<std::byte>(v >> (8 * i));
}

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
  PutU32(page, format.tdef_row_count, table.row_count);
  PutU32(page, format.tdef_autonumber, table.next_autonumber);
  for (std::size_t i = 0; i < table.physical_indexes.size(); ++i) {
    PutU32(page, format.tdef_header_size + i * format.tdef_index_count_entry + kIndexCountOffset,
           table.physical_indexes[i].entry_count);
  }
}

}  // namespace mdb
