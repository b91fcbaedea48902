// SDL alone: where the build has no X11, or the system has its own window manager always.
#include "platform/sdl/WindowSystem.h"

namespace poplab::platform::windowsystem {

void prepare(ErrorLine) {}

void nameApplication(SDL_Window*) {}

void watch(SDL_Window*) {}

bool windowDestroyed(const SDL_Event&) { return false; }

bool windowDestroyed() { return false; }

os::Waitable displayWaitable(SDL_Window*) { return os::kNoWaitable; }

std::optional<WindowPlacement> placement(SDL_Window*) { return std::nullopt; }

void settleAt(SDL_Window*, int, int) {}

void setTitle(SDL_Window* window, const char* utf8) { SDL_SetWindowTitle(window, utf8); }

bool hasWindowManager(SDL_Window*) { return true; }

bool displayHasWindowManager() { return true; }

bool waitForDisplay(SDL_Window*) { return false; }

bool moveResize(SDL_Window*, int, int, int, int) { return false; }

}  // namespace poplab::platform::windowsystem
