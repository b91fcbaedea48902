// The system's requests to end the program (SIGINT, SIGTERM and SIGHUP: Ctrl+C, kill, a closed
// terminal or a logout) as something a sleeping wait can watch: noted when they come, and waking
// the wait at once however long it was to be.
#pragma once

#include <functional>
#include <thread>

#include "platform/os/Wake.h"

namespace poplab::os {

// A closed stderr is no reason to stop (SIGPIPE ignored). The requests are caught, unless the
// program was started with them ignored (a background job), which stays so.
void catchSignals();
// Ready once a caught signal has come; kNoWaitable if there is nothing to wait on (then look
// often).
Waitable signalWaitable();
// The signal's number that came (the program ends with 128 + it), 0 if none.
int caughtSignal();

// The hand-over's gap, from the window's close to the start of the next program: holdSignals()
// keeps a signal coming there from ending the process at once; heldSignal() tells whether one
// came, caught or held. replaceProcess() lets them go.
void holdSignals();
int heldSignal();

// Runs `body` on a thread of its own that the system's requests never land on: they are the
// program's own thread's to take, where its sleep watches for them.
std::thread threadWithoutSignals(std::function<void()> body);

}  // namespace poplab::os
