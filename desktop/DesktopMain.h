// What each desktop program's main does: opens its window, keeps an experiment's finished runs in
// the journal files, says the screen's text aloud where that is asked for, and runs the program's
// routine on a console of that window. Returns the exit status (1: no window could be opened); a
// hand-over replaces the process.
#pragma once

#include <string>
#include <vector>

#include "programs/Programs.h"

namespace poplab::desktop {

struct DesktopOptions {
  bool speak = false;  // --speak: the screen's text spoken, whatever the desktop's setting
};

// The options among a program's arguments; others are let be, as they always were.
DesktopOptions desktopOptions(const std::vector<std::string>& arguments);

int runInWindow(const programs::Program& program, const DesktopOptions& options = {});

}  // namespace poplab::desktop
