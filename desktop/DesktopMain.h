// What each desktop program's main does: opens its window, keeps an experiment's finished runs in
// the journal files, and runs the program's routine on a console of that window. Returns the
// exit status (1: no window could be opened); a hand-over replaces the process.
#pragma once

#include "programs/Programs.h"

namespace poplab::desktop {

int runInWindow(const programs::Program& program);

}  // namespace poplab::desktop
