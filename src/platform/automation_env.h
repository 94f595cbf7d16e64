#pragma once
// The automation variables, the same on every platform, around the Env of
// the system:
//   ORLIXCFG_ANSWERS          comma-separated answers (yes, no, ok), one per
//                             message box, instead of asking; a box beyond
//                             the list or with an answer it does not offer
//                             takes its default button
//   ORLIXCFG_TRANSCRIPT       a file that gets one JSON line per box
//   ORLIXCFG_CLOSE_AT=N       a close request at the N-th poll
//   ORLIXCFG_SERVICEPACK_LOG  the service-pack log's path instead of the
//                             system's
// The variables are read from the wrapped Env.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/env_wrapper.h"

namespace platform {

class AutomationEnv : public EnvWrapper {
 public:
  explicit AutomationEnv(std::unique_ptr<Env> system);

  std::string ServicePackLogPath() override;
  int MessageBox(std::string_view text, std::string_view title, int flags) override;
  bool PollCloseRequest() override;

 private:
  int Answer(std::string_view text, std::string_view title, int flags);

  std::vector<std::optional<int>> scripted_answers_;
  bool answers_scripted_ = false;
  std::size_t boxes_shown_ = 0;
  int close_at_poll_ = 0;
  int polls_ = 0;
};

}  // namespace platform
