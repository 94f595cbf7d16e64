#pragma once
// A failure as the program reports it: number, source and description, with
// a number from the table of Visual Basic and DAO error numbers.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/error_numbers.h"

namespace platform {

struct ErrorInfo {
  std::int32_t number = 0;
  std::string source;
  std::string description;
};

// Thrown by every layer for a failed step; the program's failure convention
// turns it into a report.
class Failure : public std::runtime_error {
 public:
  Failure(std::int32_t number, std::string source, std::string description)
      : std::runtime_error(description), info_{number, std::move(source), std::move(description)} {}
  explicit Failure(ErrorInfo info) : std::runtime_error(info.description), info_(std::move(info)) {}

  const ErrorInfo& info() const noexcept { return info_; }
  std::int32_t number() const noexcept { return info_.number; }
  const std::string& source() const noexcept { return info_.source; }
  const std::string& description() const noexcept { return info_.description; }

 private:
  ErrorInfo info_;
};

}  // namespace platform
