// The window system underneath SDL as X11 (Xlib) has it, kept apart because Xlib's macros clash
// with other headers. Every function answers as the plain one does when SDL's video is not X11
// (Wayland).
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/posix/UserDirs.h"
#include "platform/sdl/WindowSystem.h"

namespace poplab::platform::windowsystem {

namespace {
Window gWatched = 0;
bool gDestroyed = false;
// Set before SDL starts, read by the error handler on whichever thread meets an error.
ErrorLine gErrorLine;
std::atomic<bool> gReported{false};

// The first error that is no known race is told on stderr; later ones would only repeat the
// story. The error's and the request's names come from Xlib's own tables (no request is made).
void reportOnce(Display* display, const XErrorEvent& error) {
  if (!gErrorLine || gReported.exchange(true)) return;
  char name[128] = "";
  XGetErrorText(display, error.error_code, name, sizeof name);
  char request[128] = "";
  const std::string code = std::to_string(error.request_code);
  XGetErrorDatabaseText(display, "XRequest", code.c_str(), "", request, sizeof request);
  const std::string line = gErrorLine(name, error.request_code, request) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// An X error never ends the program: the connection stays good, and the request that failed
// is one whose result the program does without. A lost connection still ends it, in Xlib's
// own IO error handler.
extern "C" int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (gWatched != 0 && error->resourceid == gWatched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gDestroyed = true;
    return 0;
  }
  // SDL, having found no window manager at its start, focuses its window once mapped; a
  // manager that has just come up and taken the window makes the server refuse that. The
  // manager gives the focus instead.
  if (error->error_code == BadMatch && error->request_code == X_SetInputFocus) return 0;
  reportOnce(display, *error);
  return 0;
}

// libX11 reads the compose table of the keyboard's locale (some 6,000 lines for UTF-8) each time
// a program opens its input method, as SDL does when its video starts: most of a start's work.
// Given a folder, it keeps the table compiled there, checked against the table's file, and maps
// it from then on (never for root). A folder the user named stays theirs.
void keepComposeTableCompiled() {
  if (const char* named = std::getenv("XCOMPOSECACHE"); named && *named) return;
  const std::filesystem::path folder = std::filesystem::path(cacheHome()) / "poplab" / "compose";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return;
  setenv("XCOMPOSECACHE", folder.c_str(), 1);
}

bool managed(Display* d);

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

void prepare(ErrorLine errorLine) {
  gErrorLine = std::move(errorLine);
  // SDL keeps the handler it finds and passes on every error it does not handle itself; it
  // puts it back when its video ends.
  XSetErrorHandler(onXError);
  keepComposeTableCompiled();
}

void nameApplication(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return;
  // SDL writes its one name (the program's file name) as both parts; the class names the
  // application, the same for the three programs, so that docks show them as one.
  XClassHint hint{};
  if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return;
  std::string instance = hint.res_name ? hint.res_name : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  std::string application = "poplab";
  XClassHint named{instance.data(), application.data()};
  XSetClassHint(info.info.x11.display, info.info.x11.window, &named);
  XFlush(info.info.x11.display);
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

bool waitForDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return false;
  XSync(info.info.x11.display, False);
  // A connection the next program would inherit keeps the window: then SDL must close it.
  const int flags = fcntl(ConnectionNumber(info.info.x11.display), F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC);
}

bool moveResize(SDL_Window* window, int x, int y, int width, int height) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info) || gDestroyed) return false;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(info.info.x11.display);
  return true;
}

}  // namespace poplab::platform::windowsystem
