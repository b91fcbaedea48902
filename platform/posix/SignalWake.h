// SIGINT and SIGTERM as something a sleeping wait can watch: the handler notes the signal and
// writes one byte to a pipe that the wait polls beside the display connection, so a signal ends
// the program at once however long the wait was to be.
#pragma once

namespace poplab::platform::signals {

// SIGPIPE is ignored (a closed stderr is no reason to stop); SIGINT and SIGTERM are caught,
// unless the program was started with them ignored (a background job), which stays so.
void install();
// Readable once a caught signal has come; -1 if the pipe could not be made.
int wakeFd();
// The caught signal that came, 0 if none.
int pending();

}  // namespace poplab::platform::signals
