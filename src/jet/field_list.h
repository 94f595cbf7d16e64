#pragma once
// The fields of a recordset, each a column of the base table. The list is
// shared by the recordsets opened on one table or from one statement, and it
// keeps the position of every name asked for by its spelling, so that a
// program asking for the same few fields row after row, recordset after
// recordset, compares letters once per name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jet {

struct FieldBinding {
  std::string name;
  std::size_t column = 0;  // position in the base table
};

class FieldList {
 public:
  explicit FieldList(std::vector<FieldBinding> fields) : fields_(std::move(fields)) {}

  std::size_t size() const { return fields_.size(); }
  const FieldBinding& operator[](std::size_t position) const { return fields_[position]; }

  // The position of the first field named `name`, letter case ignored.
  std::optional<std::size_t> Find(std::string_view name) const;

 private:
  std::vector<FieldBinding> fields_;
  // Names found so far, as spelt when asked for, with their positions.
  mutable std::vector<std::pair<std::string, std::size_t>> found_;
};

}  // namespace jet
