#pragma once
// Progress of a long run (import, compact) as one line on standard error,
// rewritten in place, for a person watching a terminal. Nothing is written
// when standard error is a file or a pipe, so that logs and scripts see
// only the command's own output.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace mdbtool {

class Progress {
 public:
  // `what` names the work and `unit` what is counted ("import", "rows").
  Progress(platform::Env& env, std::string what, std::string unit);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` of `total` (0: unknown). The line is rewritten at most every
  // tenth of a second, and when the work is complete.
  void Show(std::uint64_t done, std::uint64_t total);

 private:
  void Write(const std::string& line);

  platform::Env& env_;
  bool on_terminal_;
  std::string what_;
  std::string unit_;
  std::chrono::system_clock::time_point last_{};
  std::size_t width_ = 0;  // of the line shown, to clear it
};

}  // namespace mdbtool
