// The launcher: the menu of the two lab works, then a digit key starts one or ends.
#pragma once

#include "console/Console.h"

namespace poplab::launcher {

// Ends when a digit key is pressed: "1" and "2" hand over to an experiment program, "0" ends.
[[nodiscard]] host::ProgramEnd launcherMain(console::Console& con);

}  // namespace poplab::launcher
