/*
 * Builds the in-memory definition of a new table from a TableDesign, checking names, sizes and
 * flags and throwing on the first refusal. NewTableDefinition checks the table name and column
 * count, turns each column into a descriptor with NewColumnDefinition, then lets NumberColumns set
 * null-mask numbers, variable entries and fixed-area offsets, adds the indexes, and last adds one
 * long-value map entry per Memo/OLE column. The columns must be numbered before any index is
 * added, because NewPhysicalIndex copies each key column's number. No page numbers are set here.
 */
#include "mdb/table/table_layout.h"

#include <algorithm>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/text/letter_case.h"
#include "platform/utf8.h"

namespace mdb {
namespace {

// Counted in characters, not bytes (see CheckObjectName).
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxTextLength = 255;
constexpr std::size_t kMaxColumns = 255;
// Jet 4 stores new Text and Memo columns with Unicode compression.
constexpr std::uint8_t kCompressedUnicode = 0x01;
// Jet 4 sets this bit in the flags of every index B-tree it writes.
constexpr std::uint8_t kJet4IndexMark = 0x80;

// Text, Binary and the long-value types take a variable-area entry; every other type must have a
// nonzero FixedTypeSize or NewColumnDefinition refuses it.
bool IsVariable(ColumnType type) {
  return type == ColumnType::kText || type == ColumnType::kBinary || IsLongValue(type);
}

[[noreturn]] void RefuseDesign(std::string description) {
  ThrowFailure(platform::err::kInvalidArgument, std::move(description));
}

// Memo/OLE descriptors carry length 0. Otherwise a size of 0 becomes 255, anything over 255 is
// refused, and a Jet 4 Text length is doubled after that check: a 50-character Text gives 100, and
// 255 gives 510, which still fits 16 bits. Binary is never doubled.
std::uint16_t VariableLength(const ColumnDesign& c, const Format& format) {
  if (IsLongValue(c.type)) return 0;
  std::size_t size = c.size == 0 ? kMaxTextLength : c.size;
  if (size > kMaxTextLength) {
    RefuseDesign("The column '" + c.name + "' cannot hold " + std::to_string(size) +
                 " characters; at most 255 are allowed.");
  }
  if (c.type == ColumnType::kText && format.jet4()) size *= 2;
  return static_cast<std::uint16_t>(size);
}

// The flags of the kinds of column that only one type can be: fixed-size
// Text, auto-GUID Replication ID and hyperlink Memo.
void AddKindFlags(const ColumnDesign& c, ColumnDefinition& column) {
  // Throws when the flag is asked for on another type and otherwise returns the request, so each
  // flag below is set only when the design asks for it. Example: fixed_length on a Memo column is
  // refused.
  const auto require = [&](bool wanted, ColumnType type, const char* kind) {
    if (wanted && c.type != type)
      RefuseDesign("Only a " + std::string(ColumnTypeName(type)) + " column can be " + kind +
                   " ('" + c.name + "').");
    return wanted;
  };
  if (require(c.fixed_length, ColumnType::kText, "of fixed length"))
    column.flags |= column_flag::kFixedLength;
  if (require(c.auto_guid, ColumnType::kGuid, "given a new GUID for each row"))
    column.flags |= column_flag::kAutoGuid;
  if (require(c.hyperlink, ColumnType::kMemo, "a hyperlink"))
    column.flags |= column_flag::kHyperlink;
}

}  // namespace

// Every column starts out nullable. Required is kept in its own field instead of clearing the
// flag. The checks run in this order: storable size, kind flags, autonumber, Decimal precision. So
// a column that breaks several rules is refused for the first one.
ColumnDefinition NewColumnDefinition(const ColumnDesign& c, std::uint16_t number,
                                     const Format& format, const ColumnLocale& locale) {
  ColumnDefinition column;
  column.name = c.name;
  column.type = c.type;
  column.type_code = static_cast<std::uint8_t>(c.type);
  column.number = number;
  column.row_number = number;
  column.flags = column_flag::kNullable;
  if (!IsVariable(c.type)) {
    // A non-variable type whose fixed size is 0 cannot be stored at all.
    if (FixedTypeSize(c.type) == 0)
      RefuseDesign("The column '" + c.name + "' has no storable type.");
    column.flags |= column_flag::kFixedLength;
    column.length = FixedTypeSize(c.type);
  } else {
    column.length = VariableLength(c, format);
  }
  AddKindFlags(c, column);
  if (c.autonumber) {
    if (c.type != ColumnType::kLong) {
      RefuseDesign("Only a Long column can be numbered by the engine ('" + c.name + "').");
    }
    column.flags |= column_flag::kAutoNumber;
  }
  if (c.type == ColumnType::kDecimal) {
    // Precision must be 1 to 28 and scale no larger than precision. The defaults 18/0 pass;
    // precision 10 with scale 12 is refused.
    if (c.precision < 1 || c.precision > 28 || c.scale > c.precision) {
      RefuseDesign("The column '" + c.name + "' has an invalid precision or scale.");
    }
    column.precision = c.precision;
    column.scale = c.scale;
  } else {
    // Jet 4 keeps the sort order where Decimal columns keep precision and
    // scale, Jet 3 the code page there and the sort order before it.
    const std::uint16_t misc = format.jet4() ? locale.sort_order : locale.code_page;
    // The 16-bit value is split low byte into precision and high byte into scale: 0x0409 gives
    // precision 0x09 and scale 0x04. ColumnLocaleOf joins them back the same way.
    column.precision = static_cast<std::uint8_t>(misc & 0xFF);
    column.scale = static_cast<std::uint8_t>(misc >> 8);
  }
  if (format.jet4()) {
    column.sort_version = locale.sort_version;
    // The compression flag is set only for Jet 4 Text or Memo, and only when the design asks for
    // it, which it does by default.
    if (c.type == ColumnType::kText || c.type == ColumnType::kMemo) {
      if (c.compressed_unicode) column.ext_flags = kCompressedUnicode;
    }
  } else {
    // Jet 3 descriptors take the sort word and sort order; sort_version is left unset.
    column.sort_word = locale.sort_word;
    column.sort_order = locale.sort_order;
  }
  column.allow_zero_length = c.allow_zero_length;
  column.required = c.required;
  return column;
}

// Walks the columns in order. Number and row_number both become the position. var_index is the
// count of variable columns seen so far, for fixed columns too. Each column for which fixed()
// holds, except Boolean, gets the running offset. Example: Long(4), Text, Boolean, Double(8) give
// the Long offset 0 and var_index 0, the Text var_index 0, the Boolean var_index 1 and no offset,
// and the Double var_index 1 and offset 4.
void NumberColumns(TableDefinition& def) {
  std::uint16_t var_count = 0;
  std::uint16_t fixed_offset = 0;
  std::uint16_t number = 0;
  for (ColumnDefinition& c : def.columns) {
    c.number = number;
    c.row_number = number++;
    c.var_index = var_count;
    if (!c.fixed()) {
      ++var_count;
    } else if (c.type != ColumnType::kBoolean) {
      c.fixed_offset = fixed_offset;
      fixed_offset = static_cast<std::uint16_t>(fixed_offset + c.length);
    }
  }
  def.var_column_count = var_count;
  // max_columns is simply the number of columns, since a new table has none dropped.
  def.max_columns = static_cast<std::uint16_t>(def.columns.size());
}

PhysicalIndex NewPhysicalIndex(const IndexDesign& design, const TableDefinition& def,
                               const Format& format) {
  // Each key column must be found by FindColumn and must not be Memo/OLE, or the first failing one
  // throws.
  if (design.columns.empty() || design.columns.size() > 10) {
    RefuseDesign("The index '" + design.name + "' must have 1 to 10 columns.");
  }
  PhysicalIndex index;
  for (const IndexColumnDesign& c : design.columns) {
    std::optional<std::size_t> at = def.FindColumn(c.column);
    if (!at) {
      ThrowFailure(platform::err::kItemNotFound,
                   "The index '" + design.name + "' names no column '" + c.column + "'.");
    }
    if (IsLongValue(def.columns[*at].type)) {
      RefuseDesign("The Memo/OLE column '" + c.column + "' cannot be indexed.");
    }
    // Each key column records the column's number, its position in def.columns and its direction.
    index.columns.push_back({def.columns[*at].number, *at, c.ascending});
  }
  // A primary key sets both kUnique and kRequired, whatever the design's own unique and required
  // fields say.
  if (design.primary || design.unique) index.flags |= index_flag::kUnique;
  if (design.ignore_nulls) index.flags |= index_flag::kIgnoreNulls;
  if (design.primary || design.required) index.flags |= index_flag::kRequired;
  if (format.jet4()) index.flags |= kJet4IndexMark;
  return index;
}

// The logical number is the count of logical indexes before this one. physical points at the
// B-tree pushed just before it, so each logical index gets a B-tree of its own. After the sort the
// vector position no longer matches the number. Example: with "b" (0) and "d" (1), adding "a"
// gives it number 2 and moves it to the front.
void AddIndexDefinition(TableDefinition& def, const IndexDesign& design, const Format& format) {
  const auto number = static_cast<std::int32_t>(def.logical_indexes.size());
  def.physical_indexes.push_back(NewPhysicalIndex(design, def, format));
  LogicalIndex logical;
  logical.name = design.name;
  logical.number = number;
  logical.physical = static_cast<std::uint32_t>(def.physical_indexes.size() - 1);
  logical.kind = design.primary ? IndexKind::kPrimaryKey : IndexKind::kNormal;
  logical.related_index = -1;
  logical.cascade_updates = true;
  logical.cascade_deletes = true;
  def.logical_indexes.push_back(std::move(logical));
  // Jet lists the logical indexes by name.
  std::stable_sort(def.logical_indexes.begin(), def.logical_indexes.end(),
                   [](const LogicalIndex& a, const LogicalIndex& b) {
                     // stable_sort keeps insertion order among names that compare equal under
                     // CompareFolded.
                     return CompareFolded(a.name, b.name) < 0;
                   });
}

namespace {

void AddIndexes(const TableDesign& design, TableDefinition& def, const Format& format) {
  // At most one primary key is allowed, and this is checked before any index is added.
  if (std::count_if(design.indexes.begin(), design.indexes.end(),
                    [](const IndexDesign& x) { return x.primary; }) > 1) {
    RefuseDesign("The table '" + design.name + "' can have only one primary key.");
  }
  for (std::size_t i = 0; i < design.indexes.size(); ++i) {
    const IndexDesign& s = design.indexes[i];
    CheckObjectName(s.name, "index");
    // Each name is compared with every earlier one, letter case ignored by SameLetters, so the
    // second of two same-named indexes is refused.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameLetters(design.indexes[j].name, s.name)) {
        ThrowFailure(
            platform::err::kFieldDefinedTwice,
            "The table '" + design.name + "' would have two indexes named '" + s.name + "'.");
      }
    }
    AddIndexDefinition(def, s, format);
  }
}

}  // namespace

// The checks run in order: empty, leading space, each byte, then length in characters. Because
// empty is refused first, front() is never reached on an empty name. Bytes from 0x80 up, such as
// those of UTF-8 sequences, pass the control-character test because of the unsigned cast.
void CheckObjectName(std::string_view name, std::string_view what) {
  auto refuse = [&](std::string_view why) {
    ThrowFailure(platform::err::kInvalidName, "'" + std::string(name) + "' is not a valid " +
                                                  std::string(what) + " name: " + std::string(why) +
                                                  ".");
  };
  if (name.empty()) refuse("it is empty");
  if (name.front() == ' ') refuse("it starts with a space");
  for (char ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20) refuse("it holds a control character");
    if (ch == '.' || ch == '!' || ch == '`' || ch == '[' || ch == ']') {
      refuse("it holds one of . ! ` [ ]");
    }
  }
  if (platform::CountCharacters(name) > kMaxNameLength) refuse("it is longer than 64 characters");
}

// The locale comes from the first Text column only. A table with no Text column gives the defaults
// plus the given code page. A zero sort_order falls back to the Jet 4 packing in precision and
// scale: precision 0x09 with scale 0x04 gives 0x0409.
ColumnLocale ColumnLocaleOf(const TableDefinition& table, std::uint16_t code_page) {
  ColumnLocale locale;
  locale.code_page = code_page;
  for (const ColumnDefinition& c : table.columns) {
    if (c.type != ColumnType::kText) continue;
    locale.sort_word = c.sort_word;
    locale.sort_version = c.sort_version;
    locale.sort_order =
        c.sort_order != 0 ? c.sort_order : static_cast<std::uint16_t>(c.precision | (c.scale << 8));
    break;
  }
  return locale;
}

TableDefinition NewTableDefinition(const TableDesign& design, const Format& format,
                                   const ColumnLocale& locale) {
  CheckObjectName(design.name, "table");
  // Between 1 and 255 columns; an empty design is refused here, before any column is looked at.
  if (design.columns.empty() || design.columns.size() > kMaxColumns) {
    RefuseDesign("The table '" + design.name + "' must have 1 to 255 columns.");
  }
  TableDefinition def;
  def.table_type = kUserTableType;
  for (std::size_t i = 0; i < design.columns.size(); ++i) {
    const ColumnDesign& c = design.columns[i];
    CheckObjectName(c.name, "field");
    // The check is pairwise and ignores letter case, so "Name" after "NAME" is refused with the
    // field-defined-twice error.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameLetters(design.columns[j].name, c.name)) {
        ThrowFailure(
            platform::err::kFieldDefinedTwice,
            "The table '" + design.name + "' would have two fields named '" + c.name + "'.");
      }
    }
    def.columns.push_back(NewColumnDefinition(c, static_cast<std::uint16_t>(i), format, locale));
  }
  // This runs before AddIndexes, whose key columns copy the column numbers set here.
  NumberColumns(def);
  AddIndexes(design, def, format);
  // Jet lists the Memo/OLE columns' usage maps by column name.
  std::vector<const ColumnDefinition*> long_values;
  for (const ColumnDefinition& c : def.columns) {
    if (IsLongValue(c.type)) long_values.push_back(&c);
  }
  std::stable_sort(long_values.begin(), long_values.end(), [](const auto* a, const auto* b) {
    return CompareFolded(a->name, b->name) < 0;
  });
  for (const ColumnDefinition* c : long_values) def.long_value_maps.push_back({c->number, {}, {}});
  return def;
}

}  // namespace mdb
