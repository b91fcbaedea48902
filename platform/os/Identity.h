// Who uses this computer and what it is called, as the journal records a run's author.
#pragma once

#include <string>

namespace poplab::os {

// The account's full name (the first field of its passwd name field, "Иванов Пётр"), else its
// login; empty if neither is known.
std::string userName();
// The computer's host name; empty if it has none.
std::string computerName();

}  // namespace poplab::os
