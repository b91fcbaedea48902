// A key going down in a web page, as the DOM tells it (KeyboardEvent.code, .key and the
// modifiers), turned into what the PC keyboard gives through the one keyboard table. The DOM's
// `code` names the key's USB usage; its `key` is the character the layout gives, which stands in
// for the desktop's text event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PcKeyboard.h"

namespace poplab::platform {

// The USB usage code of a key named as KeyboardEvent.code names it ("KeyA", "Numpad1").
std::optional<std::uint16_t> usageOfDomCode(std::string_view code);

struct DomModifiers {
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool altGraph = false;  // the layout's third level (on some systems reported as Ctrl+Alt too)
  bool rightAltHeld = false;
};

struct DomKeyDown {
  HostKey hostKey = HostKey::None;
  // The key texts for the queue: one for most keys; an empty one for a key that only goes down
  // (a modifier alone, a character code page 866 lacks), which still ends a pause.
  std::vector<std::string> keys;
  // The browser does what it does with this key (a shortcut such as Ctrl+W, F5, Cmd+Q):
  // the page does not prevent it.
  bool browserDefault = false;
};

DomKeyDown pcKeysOfDomKeyDown(std::string_view code, std::string_view key, const DomModifiers& modifiers);

}  // namespace poplab::platform
