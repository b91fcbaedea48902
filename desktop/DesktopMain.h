// What each desktop program's main does: opens its window, keeps an experiment's finished runs in
// the journal files, and runs the program's routine on a console of that window.
#pragma once

#include "programs/Programs.h"

namespace poplab::desktop {

[[noreturn]] void runInWindow(const programs::Program& program);

}  // namespace poplab::desktop
