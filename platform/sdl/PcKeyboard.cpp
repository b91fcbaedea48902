/*
 * Turns SDL key events into the byte strings a PC program reads, in two halves that must agree on
 * which keys each one takes. The key-down half picks out window commands first, then keys with a
 * fixed text, then Ctrl and left Alt chords, and gives empty text for the rest. The text half
 * turns typed UTF-8 into single code page 866 bytes and stays silent for those chords. Neither
 * keeps state, so the caller supplies the modifiers each time.
 */
#include "platform/sdl/PcKeyboard.h"

#include "console/Cp866.h"

namespace poplab::platform {

namespace {

// PC scan codes of the keys that give no character.
int scanCodeOf(SDL_Scancode sc) {
  // SDL numbers F1 to F10 consecutively, as the PC codes do: F5 gives 0x3B + 4 = 0x3F. F11 and F12
  // lie outside that run.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x3B + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_F11:
      return 0x85;
    case SDL_SCANCODE_F12:
      return 0x86;
    case SDL_SCANCODE_HOME:
      return 0x47;
    case SDL_SCANCODE_UP:
      return 0x48;
    case SDL_SCANCODE_PAGEUP:
      return 0x49;
    case SDL_SCANCODE_LEFT:
      return 0x4B;
    case SDL_SCANCODE_RIGHT:
      return 0x4D;
    case SDL_SCANCODE_END:
      return 0x4F;
    case SDL_SCANCODE_DOWN:
      return 0x50;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x51;
    case SDL_SCANCODE_INSERT:
      return 0x52;
    case SDL_SCANCODE_DELETE:
      return 0x53;
    default:
      return 0;
  }
}

// The keypad without Num Lock: the cursor keys printed on it.
int keypadScanCode(SDL_Scancode sc) {
  // Keypad 5 has no cursor meaning, so it ends in 0 and pcKeyDown gives it empty text.
  switch (sc) {
    case SDL_SCANCODE_KP_7:
      return 0x47;
    case SDL_SCANCODE_KP_8:
      return 0x48;
    case SDL_SCANCODE_KP_9:
      return 0x49;
    case SDL_SCANCODE_KP_4:
      return 0x4B;
    case SDL_SCANCODE_KP_6:
      return 0x4D;
    case SDL_SCANCODE_KP_1:
      return 0x4F;
    case SDL_SCANCODE_KP_2:
      return 0x50;
    case SDL_SCANCODE_KP_3:
      return 0x51;
    case SDL_SCANCODE_KP_0:
      return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
      return 0x53;
    default:
      return 0;
  }
}

bool isKeypadDigitKey(SDL_Scancode sc) {
  // SDL places KP_0 after KP_9, so this range covers all ten digits.
  return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

// Alt with a letter or digit key: the PC gives code 0 and the key's own scan code.
int altScanCode(SDL_Scancode sc) {
  static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
  // SDL places 0 after 9: Alt+1 gives 0x78, Alt+0 gives 0x81.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x78 + (sc - SDL_SCANCODE_1);
  return 0;
}

bool isModifier(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
      return true;
    default:
      return false;
  }
}

// The zero byte is built by count, since a "\0" literal would convert to an empty string. F1
// becomes the two bytes 00 3B.
std::string zeroAnd(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

}  // namespace

KeyDown pcKeyDown(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
  // Tested before the switch below, which would turn Alt+Enter into a plain "\r".
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT))
    return {HostKey::ToggleFullscreen, {}};
  if (sc == SDL_SCANCODE_PRINTSCREEN) return {HostKey::SaveScreenshot, {}};
  auto key = [](std::string text) { return KeyDown{HostKey::None, std::move(text)}; };
  if (isModifier(sc)) return key({});
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return key("\r");
    case SDL_SCANCODE_ESCAPE:
      return key("\x1b");
    case SDL_SCANCODE_BACKSPACE:
      return key("\b");
    case SDL_SCANCODE_TAB:
      return key((mod & KMOD_SHIFT) ? zeroAnd(0x0F) : "\t");
    default:
      break;
  }
  // Looked up before Ctrl and Alt, so Ctrl+Left gives the same text as Left.
  if (const int scan = scanCodeOf(sc)) return key(zeroAnd(scan));
  if (isKeypadDigitKey(sc) && !(mod & KMOD_NUM)) {
    const int scan = keypadScanCode(sc);
    return key(scan ? zeroAnd(scan) : std::string());
  }
  if (mod & KMOD_CTRL) {
    // Goes by the layout's letter, unlike the Alt chords, which go by key position: Ctrl+C gives
    // 3.
    if (sym >= SDLK_a && sym <= SDLK_z) return key(std::string(1, static_cast<char>(sym - SDLK_a + 1)));
    return key({});
  }
  // Right Alt is left out, so characters typed with it still arrive as text.
  if (mod & KMOD_LALT) {
    const int scan = altScanCode(sc);
    return key(scan ? zeroAnd(scan) : std::string());
  }
  return key({});
}

std::vector<std::string> pcKeysOfText(std::string_view text, Uint16 mod) {
  std::vector<std::string> keys;
  if (mod & (KMOD_CTRL | KMOD_LALT)) return keys;
  while (!text.empty()) {
    std::size_t n = 0;
    const auto c = cp866::decodeUtf8(text, n);
    // Text that cannot be decoded ends the loop; keys already collected are still returned.
    if (!c) break;
    text.remove_prefix(n);
    const auto byte = cp866::fromUnicode(*c);
    keys.push_back(byte ? std::string(1, static_cast<char>(*byte)) : std::string());
  }
  return keys;
}

}  // namespace poplab::platform
