// The hand-over: the next program takes this one's place, in the same process where the system
// can do that, with the hand-over record in its environment.
#pragma once

#include <string>

namespace poplab::os {

struct EnvironmentEntry {
  std::string name, value;
};

// Starts the program file `file` in this program's place, as `name` (what it is called in its
// argument list), with `entry` in its environment. Signals held (holdSignals) are let go at the
// last moment: one coming from then on ends the process. Returns only when the system refused,
// with the errno value that says why; then the signals are caught again as after catchSignals()
// and `entry` is gone from the environment.
int replaceProcess(const std::string& file, const std::string& name, const EnvironmentEntry& entry);

}  // namespace poplab::os
