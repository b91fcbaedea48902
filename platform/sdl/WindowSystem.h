// What the window host needs of the window system underneath SDL that SDL does not give: the
// display connection to sleep on, a window destroyed from outside, the real placement, a title
// that every window manager reads right, and a window that covers its screen where no window
// manager runs. The build chooses the implementation: X11's (platform/x11/), or plain SDL's
// (PlainWindowSystem.cpp), which answers as X11's does on a display that is not X11.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Handover.h"
#include "platform/os/Wake.h"

namespace poplab::platform::windowsystem {

// Before SDL starts its video, for the whole life of its display connection: on X11, no X error
// ends the program. The first one that is none of the known cases below is told once on stderr,
// in the line `errorLine` makes of it; a lost connection still ends the program.
//  - SDL wakes its event wait by sending a message to the window over a second connection; when
//    the window is destroyed (at the end, or at a hand-over) such a message can reach the server
//    after the window is gone (BadWindow on SendEvent).
//  - A window destroyed from outside: every later request about it fails (see watch()).
//  - A window manager that comes up just as the window is mapped takes it before SDL focuses
//    it (BadMatch on SetInputFocus).
// Also on X11: the keyboard's compose table, which the input method reads at every start, is kept
// compiled in the user's cache folder (poplab/compose), unless XCOMPOSECACHE names a folder.
using ErrorLine =
    std::function<std::string(std::string_view error, int requestCode, std::string_view request)>;
void prepare(ErrorLine errorLine);

// Before the window is shown: the class part of WM_CLASS names the application ("poplab", the
// same for the three programs, as the desktop entry's StartupWMClass says); the instance part
// stays the program's file name.
void nameApplication(SDL_Window* window);

// Starts watching the window: its destruction from outside comes as windowDestroyed(), and the
// errors that follow it are not fatal. Also asks SDL for the events this needs.
void watch(SDL_Window* window);
// True once the watched window was destroyed from outside (told by `event`, or by an error
// about it before).
bool windowDestroyed(const SDL_Event& event);
bool windowDestroyed();

// The display connection, for a sleep to wait on; kNoWaitable when there is none to watch.
os::Waitable displayWaitable(SDL_Window* window);

// Where the window's inside really stands on the screen and how big it is; nothing when only
// SDL's own figures are known.
std::optional<WindowPlacement> placement(SDL_Window* window);
// Window managers read a new window's asked-for place differently (the frame's outer corner,
// or the window's own): once shown, a window whose inside does not stand at (x, y) is moved by
// the difference, so that it stands exactly where the one before it stood.
void settleAt(SDL_Window* window, int x, int y);

// Sets the window's title as SDL_SetWindowTitle does, and on X11 the legacy WM_NAME and
// WM_ICON_NAME as text that window managers without UTF-8 read right.
void setTitle(SDL_Window* window, const char* utf8);

// Whether a window manager runs on the window's display (one that says so, as EWMH asks);
// true where the system always has one.
bool hasWindowManager(SDL_Window* window);
// The same before there is a window, asking the display SDL is to use.
bool displayHasWindowManager();
// Waits until the display has handled every request sent so far (one round trip). True where the
// window ends with a display connection that closes at exec, as on X11: the server destroys it
// then, so a hand-over need not take SDL down first (which waits for the window's unmapping and
// the freeing of its picture). False where SDL must close the window.
bool waitForDisplay(SDL_Window* window);
// Moves and sizes the window at once, without waiting for the answer: with no window manager
// the server does it as asked. False when it cannot.
bool moveResize(SDL_Window* window, int x, int y, int width, int height);

}  // namespace poplab::platform::windowsystem
