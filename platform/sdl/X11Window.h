// What the host needs to know of the X11 window underneath SDL, kept apart because Xlib's
// macros clash with other headers. Every function answers sensibly on a non-X11 display.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/Handover.h"

namespace poplab::platform::x11 {

// Installed before SDL starts (SDL passes errors on to the handler it found): lets pass the X
// errors that are no failure of the program, and hands every other to Xlib's default handler.
//  - SDL wakes its event wait by sending a message to the window over a second connection; when
//    the window is destroyed (at the end, or at a hand-over) such a message can reach the server
//    after the window is gone (BadWindow on SendEvent).
//  - A window destroyed from outside: every later request about it fails (see watch()).
void installErrorHandler();

// Starts watching the window: its destruction from outside comes as windowDestroyed(), and the
// errors that follow it are not fatal. Also asks SDL for the X events this needs.
void watch(SDL_Window* window);
// True once the watched window was destroyed from outside (told by `event`, or by an error
// about it before). Asks the display when `event` says the window was unmapped.
bool windowDestroyed(const SDL_Event& event);
bool windowDestroyed();

// The display connection's file descriptor, for a wait to poll; -1 when not on X11.
int connectionFd(SDL_Window* window);

// Where the window's inside really stands on the screen and how big it is; nothing when not
// on X11.
std::optional<WindowPlacement> placement(SDL_Window* window);
// Window managers read a new window's asked-for place differently (the frame's outer corner,
// or the window's own): once shown, a window whose inside does not stand at (x, y) is moved by
// the difference, so that it stands exactly where the one before it stood.
void settleAt(SDL_Window* window, int x, int y);

// Sets the window's title as SDL_SetWindowTitle does (_NET_WM_NAME in UTF-8), and the legacy
// WM_NAME and WM_ICON_NAME as text that window managers without UTF-8 read right (Latin-1 where
// it suffices, else compound text), as Xutf8SetWMProperties makes them. SDL's own on X11.
void setTitle(SDL_Window* window, const char* utf8);

// Whether a window manager runs on the window's display (one that says so, as EWMH asks);
// true when not on X11, where the system always has one.
bool hasWindowManager(SDL_Window* window);
// The same before there is a window, asking the X display SDL is to use ($DISPLAY).
bool displayHasWindowManager();
// Moves and sizes the window at once, without waiting for the answer: with no window manager
// the server does it as asked. False when not on X11.
bool moveResize(SDL_Window* window, int x, int y, int width, int height);

}  // namespace poplab::platform::x11
