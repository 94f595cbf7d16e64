/*
 * Wraps the system Env so that environment variables can stand in for the user: message boxes are
 * answered from a scripted list and can be logged to a transcript, a close request can be made to
 * appear at a chosen poll, and the service-pack log path can be replaced. Everything not
 * overridden goes to the wrapped Env.
 */
#include "platform/automation_env.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box_rules.h"

namespace platform {

AutomationEnv::AutomationEnv(std::unique_ptr<Env> system) : EnvWrapper(std::move(system)) {
  if (const auto answers = GetVariable("ORLIXCFG_ANSWERS")) {
    scripted_answers_ = ParseAnswerList(*answers);
    // This is set even when the list parses to nothing, so an empty variable makes every box take
    // its default.
    answers_scripted_ = true;
  }
  if (const auto close_at = GetVariable("ORLIXCFG_CLOSE_AT")) {
    // A text that is not a number gives 0, and because polls are counted from 1, no scripted
    // request is then made.
    close_at_poll_ = std::atoi(close_at->c_str());
  }
}

std::string AutomationEnv::ServicePackLogPath() {
  const auto path = GetVariable("ORLIXCFG_SERVICEPACK_LOG");
  return path && !path->empty() ? *path : EnvWrapper::ServicePackLogPath();
}

int AutomationEnv::MessageBox(std::string_view text, std::string_view title, int flags) {
  const int answer = Answer(text, title, flags);
  if (const auto transcript = GetVariable("ORLIXCFG_TRANSCRIPT");
      transcript && !transcript->empty()) {
    // A transcript that cannot be written must not stop the run.
    try {
      AppendToFile(*transcript, TranscriptLine(text, title, flags, answer));
    } catch (const Failure& failure) {
      std::fprintf(stderr, "transcript not written: %s\n", failure.what());
    }
  }
  return answer;
}

int AutomationEnv::Answer(std::string_view text, std::string_view title, int flags) {
  if (!answers_scripted_) return EnvWrapper::MessageBox(text, title, flags);
  const std::size_t index = boxes_shown_++;
  if (index < scripted_answers_.size() && scripted_answers_[index] &&
      BoxOffers(flags, *scripted_answers_[index])) {
    return *scripted_answers_[index];
  }
  return DefaultAnswer(flags);
}

bool AutomationEnv::PollCloseRequest() {
  ++polls_;
  bool pending = polls_ == close_at_poll_;
  // The system's own request is taken at every poll, scripted one or not.
  if (EnvWrapper::PollCloseRequest()) pending = true;
  return pending;
}

}  // namespace platform
