#include "progress.h"

#include <algorithm>

namespace mdbtool {

Progress::Progress(platform::Env& env, std::string what, std::string unit)
    : env_(env),
      on_terminal_(env.StandardErrorIsTerminal()),
      what_(std::move(what)),
      unit_(std::move(unit)) {}

// The line is cleared, so that what follows on the terminal starts clean.
Progress::~Progress() {
  if (!on_terminal_ || width_ == 0) return;
  try {
    env_.WriteStandardError("\r" + std::string(width_, ' ') + "\r");
  } catch (...) {
    // A terminal that is gone needs no clearing.
  }
}

void Progress::Show(std::uint64_t done, std::uint64_t total) {
  if (!on_terminal_) return;
  const auto now = env_.Now();
  const bool complete = total != 0 && done >= total;
  if (!complete && width_ != 0 && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::string line = what_ + ": " + std::to_string(done);
  if (total != 0) {
    line += " of " + std::to_string(total) + " " + unit_ + " (" +
            std::to_string(done * 100 / total) + "%)";
  } else {
    line += " " + unit_;
  }
  Write(line);
}

// Spaces cover the rest of a longer line shown before.
void Progress::Write(const std::string& line) {
  std::string out = "\r" + line;
  if (line.size() < width_) out += std::string(width_ - line.size(), ' ');
  width_ = std::max(width_, line.size());
  env_.WriteStandardError(out);
}

}  // namespace mdbtool
