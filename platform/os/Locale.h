// The user's locale, as far as the lines the programs print in a terminal need it.
#pragma once

namespace poplab::os {

// Whether those lines are to be in Russian (else English): the user's language is Russian and
// the terminal shows UTF-8.
bool terminalIsRussian();

}  // namespace poplab::os
