// The window system underneath SDL as X11 (Xlib) has it, kept apart because Xlib's macros clash
// with other headers. Every function answers as the plain one does when SDL's video is not X11
// (Wayland).
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <cstring>

#include "platform/sdl/WindowSystem.h"

namespace poplab::platform::windowsystem {

namespace {
XErrorHandler gDefault = nullptr;
Window gWatched = 0;
bool gDestroyed = false;

extern "C" int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (gWatched != 0 && error->resourceid == gWatched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gDestroyed = true;
    return 0;
  }
  return gDefault ? gDefault(display, error) : 0;
}

bool managed(Display* d);

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

void prepare() {
  XErrorHandler previous = XSetErrorHandler(onXError);
  if (previous != onXError) gDefault = previous;
}

void watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return;
  gWatched = info.info.x11.window;
  gDestroyed = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool windowDestroyed(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == gWatched) gDestroyed = true;
    // The input method's filter may take the DestroyNotify; a window being destroyed is unmapped
    // first, so an unmapped window is asked whether it still exists.
    XWindowAttributes a{};
    if (x.type == UnmapNotify && x.xunmap.window == gWatched &&
        !XGetWindowAttributes(x.xany.display, gWatched, &a))
      gDestroyed = true;
  }
  return gDestroyed;
}

bool windowDestroyed() { return gDestroyed; }

os::Waitable displayWaitable(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return os::kNoWaitable;
  return ConnectionNumber(info.info.x11.display);
}

std::optional<WindowPlacement> placement(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info) || gDestroyed) return std::nullopt;
  Display* d = info.info.x11.display;
  const Window w = info.info.x11.window;
  XWindowAttributes a{};
  int x = 0, y = 0;
  Window child = 0;
  if (!XGetWindowAttributes(d, w, &a) || !XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child))
    return std::nullopt;
  WindowPlacement p;
  p.x = x;
  p.y = y;
  p.width = a.width;
  p.height = a.height;
  return p;
}

void settleAt(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return;
  // The window manager may still be framing the window: the place counts once it stands still
  // (20 ms) or is the one asked for, within a tenth of a second.
  std::optional<WindowPlacement> at = placement(window), seen;
  for (int ms = 0; at && !(at->x == x && at->y == y) && ms < 100; ms += 5) {
    if (seen && seen->x == at->x && seen->y == at->y && ms >= 20) break;
    if (!seen || seen->x != at->x || seen->y != at->y) seen = at;
    SDL_Delay(5);
    at = placement(window);
  }
  if (!at || (at->x == x && at->y == y)) return;
  // The window manager shifts a move as it shifted the first place: ask for the place less the
  // shift.
  XMoveWindow(info.info.x11.display, info.info.x11.window, x - (at->x - x), y - (at->y - y));
  XFlush(info.info.x11.display);
}

void setTitle(SDL_Window* window, const char* utf8) {
  SDL_SetWindowTitle(window, utf8);
  SDL_SysWMinfo info;
  if (!x11Info(window, info) || gDestroyed) return;
  // SDL writes the UTF-8 bytes into WM_NAME as if they were Latin-1.
  Xutf8SetWMProperties(info.info.x11.display, info.info.x11.window, utf8, utf8, nullptr, 0, nullptr, nullptr,
                       nullptr);
  XFlush(info.info.x11.display);
}

bool hasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  return !x11Info(window, info) || managed(info.info.x11.display);
}

bool displayHasWindowManager() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return true;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return true;
  const bool found = managed(d);
  XCloseDisplay(d);
  return found;
}

namespace {
bool managed(Display* d) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}
}  // namespace

bool moveResize(SDL_Window* window, int x, int y, int width, int height) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info) || gDestroyed) return false;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(info.info.x11.display);
  return true;
}

}  // namespace poplab::platform::windowsystem
