#pragma once
// One row of the previous PRESET_DEFS as the takeover keeps it: the values
// that find its rebuilt counterpart and the limit values it gives, packed
// (a previous table of thousands of rows is kept whole while it is taken
// over), and the query that finds that counterpart.

#include <cstddef>
#include <string>
#include <string_view>

#include "jet/dao_types.h"
#include "jet/packed_row.h"

namespace takeover {

// The values a previous row keeps, in this order.
enum class PreviousField : std::size_t {
  kMachineType,
  kVarName,
  kOffsetOrBitno,
  kAbsMin,
  kAbsMax,
  kMin,
  kMax,
  kPass,
};
constexpr std::size_t kPreviousFieldCount = 8;

class PreviousRow {
 public:
  // `values` in PreviousField order; missing ones are Null.
  explicit PreviousRow(const mdb::Row& values) : values_(values) {}

  jet::Value Get(PreviousField field) const {
    const auto at = static_cast<std::size_t>(field);
    return at < values_.size() ? values_.Get(at) : jet::Value{};
  }

 private:
  jet::PackedRow values_;
};

// The rebuilt rows with the same machine_type, var_name and offset_or_bitno;
// the values go in as text, unescaped (a null one as an empty text), and the
// additional fields' fragment extends the column list.
std::string MatchingRowsQuery(const PreviousRow& row, std::string_view additional_fields_sql);

}  // namespace takeover
