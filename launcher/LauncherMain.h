// The launcher: the menu of the two lab works, then a digit key starts one or ends.
#pragma once

#include "console/Console.h"

namespace poplab::launcher {

// Never returns: "1" and "2" hand over to an experiment program, "0" ends.
[[noreturn]] void launcherMain(console::Console& con);

}  // namespace poplab::launcher
