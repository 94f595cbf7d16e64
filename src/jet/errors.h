#pragma once
// Failures as DAO reports them: a DAO error number, the DAO object that
// failed as the source, and a description.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"

namespace jet {

[[noreturn]] void ThrowDao(std::int32_t number, std::string_view source, std::string description);

// Runs `step`; a failure of the storage engine below is reported again with
// the DAO object's source, keeping its number and description.
template <typename Step>
decltype(auto) AsDao(std::string_view source, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const platform::Failure& failure) {
    if (failure.source().starts_with("DAO.")) throw;
    ThrowDao(failure.number(), source, failure.description());
  }
}

}  // namespace jet
