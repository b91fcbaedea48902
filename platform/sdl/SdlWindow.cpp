#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/os/DisplaySession.h"
#include "platform/sdl/WindowFit.h"
#include "platform/sdl/WindowSystem.h"

namespace poplab::platform::sdlwindow {

using texts::WindowFailure;

namespace {

bool isSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::vector<DisplayArea> displayAreas() {
  std::vector<DisplayArea> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b{}, u{};
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    areas.push_back({b.x, b.y, b.w, b.h, u.x, u.y, u.w, u.h});
  }
  return areas;
}

}  // namespace

bool startVideo(std::string_view program, texts::TerminalLanguage language, WindowFailure& failure,
                std::string& detail) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A 640x350 picture needs no GPU: the window's own framebuffer, no OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Without a desktop, SDL would fall back to drawing nowhere; say so instead.
  const bool chosen = isSet("SDL_VIDEODRIVER");
  const os::DisplaySession session = os::displaySession();
  if (!chosen && !session.named) {
    failure = WindowFailure::NoDisplay;
    return false;
  }
  // With only an X display named, try no other kind of display (and print no other's errors).
  const bool xOnly = !chosen && !session.xOnly.empty();
  if (xOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  windowsystem::prepare([program = std::string(program), language](std::string_view error, int requestCode,
                                                                   std::string_view request) {
    return texts::windowSystemError(program, error, requestCode, request, language);
  });
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (xOnly) {
      failure = WindowFailure::CannotConnect;
      detail = session.xOnly;
    } else {
      failure = WindowFailure::Other;
      detail = SDL_GetError();
    }
    return false;
  }
  const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (current == "offscreen" || current == "dummy")) {
    SDL_Quit();
    failure = WindowFailure::NoDisplayOpened;
    return false;
  }
  return true;
}

WindowPlacement firstPlacement(const std::optional<WindowPlacement>& handedOver) {
  // The record comes from outside: keep it on this desktop and within its size.
  if (handedOver) return fitOnDesktop(*handedOver, displayAreas());
  WindowPlacement place;
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  place.height = std::max(480, std::min(usable.h * 4 / 5, usable.w * 4 / 5 * 3 / 4));
  place.width = place.height * 4 / 3;
  place.x = place.y = SDL_WINDOWPOS_CENTERED;
  return place;
}

SDL_Window* open(const ProgramIdentity& identity, const WindowPlacement& place, std::string& cause) {
  // Hidden until named and titled: a window manager or a dock reads them when the window is
  // mapped.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  SDL_Rect at{place.x, place.y, place.width, place.height};
  if (place.fullscreen && windowsystem::displayHasWindowManager()) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else if (place.fullscreen) {
    // No window manager to make it fullscreen: a borderless window that covers its screen.
    const SDL_Rect windowed = at;
    SDL_GetDisplayBounds(std::max(0, SDL_GetRectDisplayIndex(&windowed)), &at);
    flags |= SDL_WINDOW_BORDERLESS;
  }
  SDL_Window* window = SDL_CreateWindow(identity.windowTitle.c_str(), at.x, at.y, at.w, at.h, flags);
  if (!window) {
    cause = SDL_GetError();
    return nullptr;
  }
  windowsystem::nameApplication(window);
  windowsystem::setTitle(window, identity.windowTitle.c_str());
  SDL_ShowWindow(window);
  SDL_SetWindowMinimumSize(window, 320, 240);
  if (identity.iconSize > 0 &&
      identity.icon.size() == static_cast<std::size_t>(identity.iconSize) * identity.iconSize) {
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(identity.icon.data()), identity.iconSize, identity.iconSize, 32,
            identity.iconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  // A window at a handed-over place stands exactly there.
  if (!SDL_WINDOWPOS_ISCENTERED(at.x) && !(flags & SDL_WINDOW_FULLSCREEN_DESKTOP))
    windowsystem::settleAt(window, at.x, at.y);
  windowsystem::watch(window);
  SDL_StartTextInput();
  return window;
}

}  // namespace poplab::platform::sdlwindow
