// Between the signals and the exec of the next program (ReplaceProcess.cpp).
#pragma once

namespace poplab::os {

// Sets the caught signals back to the default action and unblocks them: one coming from then on
// ends the process (the next program catches its own).
void releaseSignalsForExec();

}  // namespace poplab::os
