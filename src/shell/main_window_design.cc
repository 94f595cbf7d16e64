/*
 * Builds the description of the program's one window: form name, caption, five controls made
 * through MakeControl, a caption on the last control and the close-request handler. The load step
 * and the language texts work on this object later.
 */
#include "shell/main_window_design.h"

#include <string>
#include <utility>

#include "shell/button_pictures.h"
#include "shell/main_window.h"

namespace shell {
namespace {

// Fills the five given fields of a default run::Control and leaves every other field, such as
// caption and tag, at its default.
run::Control MakeControl(std::string name, std::string kind, int help_id, bool enabled,
                         std::string picture) {
  run::Control control;
  control.name = std::move(name);
  control.kind = std::move(kind);
  control.help_id = help_id;
  control.enabled = enabled;
  control.picture = std::move(picture);
  return control;
}

}  // namespace

run::Window MakeMainWindow() {
  run::Window window;
  window.name = "frm_316_Orlix_config_Exe";
  window.caption = "Base KV9CFG-Erweiterung";
  // OK and Cancel are enabled by the load step, outside silent mode.
  window.controls = {
      MakeControl("MainFrame", "Frame", 0, true, ""),
      MakeControl("CommandOK", "CommandButton", 1, false, TickPicture()),
      MakeControl("CommandCancel", "CommandButton", 2, false, CrossPicture()),
      MakeControl("CommandQuest", "CommandButton", 0, true, QuestionPicture()),
      MakeControl("Header", "Label", 0, true, ""),
  };
  // back() is the Header label because it is listed last, so keep it last or this caption lands on
  // another control.
  window.controls.back().caption = "316_Orlix - Konfiguration D\xC3\xBCsenbeleimung 316";
  window.query_unload = Form_QueryUnload;
  return window;
}

}  // namespace shell
