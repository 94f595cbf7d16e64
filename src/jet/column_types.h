#pragma once
// The DAO view of a column: its DataTypeEnum code and its Size as DAO reports
// them (characters for Text, bytes for Binary, the fixed size otherwise).

#include <cstdint>
#include <optional>

#include "mdb/base/column_type.h"
#include "mdb/table/table_definition.h"

namespace jet {

std::int16_t DaoTypeOf(mdb::ColumnType type);
// The column type of a DAO type code; nullopt for a code with none.
std::optional<mdb::ColumnType> ColumnTypeOfDao(std::int16_t dao_type);

// The DAO Size of a stored column (jet4: Text holds two bytes a character).
std::int32_t DaoSizeOf(const mdb::ColumnDefinition& column, bool jet4);
// The Size a new field of the type gets when none is given.
std::int32_t DefaultDaoSize(std::int16_t dao_type);

}  // namespace jet
