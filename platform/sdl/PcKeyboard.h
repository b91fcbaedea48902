// How the keys of today's keyboards, as SDL reports them, become the PC's key texts: one code
// page 866 character, or code 0 and the PC scan code for a key without one. Printable characters
// come from text events only, everything else from key-down events, so no key counts twice.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace poplab::platform {

// Keys for the window itself, never for the program.
enum class HostKey { None, ToggleFullscreen, SaveScreenshot };

struct KeyDown {
  HostKey hostKey = HostKey::None;
  // With no host key: the key text for the queue, or empty for a key that only goes down (a
  // modifier alone, or a key whose character follows as a text event).
  std::string keyText;
};

KeyDown pcKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers);

// The key texts of a text event, one per character; empty for a character code page 866
// lacks. None while Ctrl or the left Alt is held: those chords were taken as they went down.
std::vector<std::string> pcKeysOfText(std::string_view utf8, Uint16 modifiers);

}  // namespace poplab::platform
