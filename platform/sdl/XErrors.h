// X11 errors that are a race of SDL's own making, not a failure of the program.
#pragma once

namespace poplab::platform {

// SDL wakes its event wait by sending a message to the window over a second X connection. When
// the window is destroyed (at the end, or at a hand-over) such a message can reach the server
// after the window is gone, and Xlib's default answer to that BadWindow is to end the program
// with status 1. Installed before SDL starts (SDL passes errors on to the handler it found),
// this lets that one error pass; every other goes to Xlib's default handler.
void toleratePassedWindowErrors();

}  // namespace poplab::platform
