// The whole experiment program: title, memo, then experiments until the user leaves.
#pragma once

#include <string>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"

namespace poplab::experiment {

// Never returns: it ends by handing over to the launcher.
[[noreturn]] void experimentMain(console::Console& con, const ExperimentProfile& profile);

void showTitle(console::Console& con, const ExperimentProfile& profile);

// The key waits, all polling without pause and writing nothing.
void waitForSpace(console::Keyboard& keyboard);
void waitForAnyKey(console::Keyboard& keyboard);
std::string readDecidingKey(console::Keyboard& keyboard);

}  // namespace poplab::experiment
