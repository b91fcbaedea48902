// What goes along when one program hands over to the next, as the PC kept it across a program
// change: the keys still waiting, and the window's place, size and fullscreen state; and
// whether the screen is to be spoken, asked for by the first program's user. It travels
// in one environment variable, read once at start and removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace poplab::platform {

inline constexpr const char* kHandoverVariable = "POPLAB_HANDOVER";

struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool fullscreen = false;
};

struct Handover {
  std::vector<std::string> keys;  // at most 15 key texts
  std::optional<WindowPlacement> window;
  bool speak = false;  // said aloud (poplab --speak)
};

std::string encodeHandover(const Handover& handover);
// Anything malformed is dropped: a bad key list gives no keys, a bad window part no window.
Handover decodeHandover(std::string_view text);

// Reads the variable, removes it from the environment, decodes it.
Handover takeHandoverFromEnvironment();

}  // namespace poplab::platform
