#include "jet/field_list.h"

#include "mdb/text/letter_case.h"

namespace jet {
namespace {

// Bounds what a program that asks for ever new names makes the list keep.
constexpr std::size_t kMaxFound = 64;

}  // namespace

std::optional<std::size_t> FieldList::Find(std::string_view name) const {
  for (const auto& [spelling, position] : found_) {
    if (spelling == name) return position;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!mdb::SameLetters(fields_[i].name, name)) continue;
    if (found_.size() < kMaxFound) found_.emplace_back(std::string(name), i);
    return i;
  }
  return std::nullopt;
}

}  // namespace jet
