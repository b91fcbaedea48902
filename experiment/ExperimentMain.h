// The whole experiment program: title, memo, then experiments until the user leaves.
#pragma once

#include <string>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"
#include "experiment/RunJournal.h"

namespace poplab::experiment {

// Ends by handing over to the launcher. Each run that completes all 20 samples goes to
// `journal`, if there is one.
[[nodiscard]] host::ProgramEnd experimentMain(console::Console& con, const ExperimentProfile& profile,
                                              RunJournal* journal = nullptr);

void showTitle(console::Console& con, const ExperimentProfile& profile);

// The key waits, all polling without pause and writing nothing.
void waitForSpace(console::Keyboard& keyboard);
void waitForAnyKey(console::Keyboard& keyboard);
std::string readDecidingKey(console::Keyboard& keyboard);

}  // namespace poplab::experiment
