// The program's environment variables that are meant for it alone (the hand-over record).
#pragma once

#include <optional>
#include <string>

namespace poplab::os {

// The value of the variable `name`, which is removed (the programs this one starts do not see
// it); nothing if it is not set.
std::optional<std::string> takeVariable(const char* name);

}  // namespace poplab::os
