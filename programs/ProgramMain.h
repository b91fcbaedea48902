// Runs a program of the table on a console: the launcher's menu, or the experiment with the
// program's profile. What every host's main calls once it has its console.
#pragma once

#include "console/Console.h"
#include "programs/Programs.h"

namespace poplab::programs {

// Never returns: the program ends, or hands over to the next one.
[[noreturn]] void runMain(const Program& program, console::Console& con);

}  // namespace poplab::programs
