// What the headless host shows at the end of a scripted flow: the screens the window and page
// tests expect the real programs to show, pixel for pixel.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"
#include "platform/Png.h"
#include "platform/headless/HeadlessHost.h"

namespace poplab::wintest {

// `timeOfDay`: the clock's first reading (seconds since midnight), which seeds the random numbers.
platform::RgbImage headlessScreen(const std::string& module,
                                  const std::function<host::ProgramEnd(console::Console&)>& program,
                                  const std::vector<std::pair<double, std::string>>& keys = {},
                                  const std::function<void(platform::HeadlessHost&)>& setup = {},
                                  double timeOfDay = 10 * 3600.0);

// The launcher's menu; with `germpopError`, the report after "1" while it waits for its key.
platform::RgbImage headlessLauncher(int germpopError = 0);
// An experiment program's title screen, waiting for the space bar.
platform::RgbImage headlessTitle(const experiment::ExperimentProfile& profile);
// Its memo, typed to the end, waiting for a key.
platform::RgbImage headlessMemo(const experiment::ExperimentProfile& profile);

}  // namespace poplab::wintest
