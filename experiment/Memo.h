// The memo for the experimenter and the two ways of writing text: centred at once, or typed
// out character by character at the pace measured at start-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"

namespace poplab::experiment {

// " ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ", in code page 866.
std::string_view memoHeading();

// Counts clock readings for just over one second; a third of the count. 64-bit: on a fast
// machine the count passes the range of 16 bits.
std::int64_t calibratePace(console::Console& con);
void printCentred(console::Console& con, std::string_view text, std::int16_t row);
void typeText(console::Console& con, std::string_view text, std::int16_t row, std::int16_t column,
              std::int64_t paceCount);
void showMemo(console::Console& con, const ExperimentProfile& profile, std::int64_t paceCount);

}  // namespace poplab::experiment
