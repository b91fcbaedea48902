// Opening the program's window with SDL: video started on the display at hand (an X display
// alone is never mistaken for another kind), the window created where it is to stand, titled,
// with its icon. Used at start and again to show a report after a failed hand-over.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handover.h"
#include "texts/DesktopTexts.h"

namespace poplab::platform {

struct ProgramIdentity {
  std::string name;         // "fleapop": messages and screenshot names
  std::string windowTitle;  // UTF-8
  int iconSize = 0;         // the window's icon, iconSize square, 0xAARRGGBB
  std::vector<std::uint32_t> icon;
};

namespace sdlwindow {

// Starts SDL's video; on failure returns false with why and the detail it names. The window
// system's errors are told under `program`'s name, in `language`.
bool startVideo(std::string_view program, texts::TerminalLanguage language, texts::WindowFailure& failure,
                std::string& detail);
// Where a new window stands: a handed-over place kept on this desktop and within its size, else
// 4:3, four fifths of the screen's height (or width), at least 640x480, centred.
WindowPlacement firstPlacement(const std::optional<WindowPlacement>& handedOver);
// The window, shown; null with the cause when it cannot be made.
SDL_Window* open(const ProgramIdentity& identity, const WindowPlacement& place, std::string& cause);

}  // namespace sdlwindow

}  // namespace poplab::platform
