#pragma once
// The program's one window as its form defines it: name, caption, controls
// and the close-request handler.

#include "run/window.h"

namespace shell {

// frm_316_Orlix_config_Exe as it stands before its load step.
run::Window MakeMainWindow();

}  // namespace shell
