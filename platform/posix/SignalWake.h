// SIGINT, SIGTERM and SIGHUP as something a sleeping wait can watch: the handler notes the signal and
// writes one byte to a pipe that the wait polls beside the display connection, so a signal ends
// the program at once however long the wait was to be.
#pragma once

namespace poplab::platform::signals {

// SIGPIPE is ignored (a closed stderr is no reason to stop); SIGINT, SIGTERM and SIGHUP (a
// closed terminal, a logout) are caught, unless the program was started with them ignored (a
// background job), which stays so.
void install();
// Readable once a caught signal has come; -1 if the pipe could not be made.
int wakeFd();
// The caught signal that came, 0 if none.
int pending();

// The hand-over's gap, from the window's close to the exec of the next program: hold() blocks
// the caught signals, so that one coming there stays pending; heldPending() tells whether one
// came, caught or held; releaseForExec() sets them back to the default action and unblocks
// them, so that one coming from then on ends the process (the next program catches its own).
void hold();
int heldPending();
void releaseForExec();

}  // namespace poplab::platform::signals
