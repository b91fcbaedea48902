#include "platform/PcKeyboard.h"

#include "console/Cp866.h"

namespace poplab::platform {

namespace {

// PC scan codes of the keys that give no character.
int scanCodeOf(std::uint16_t usage) {
  if (usage >= usb::F1 && usage <= usb::F10) return 0x3B + (usage - usb::F1);
  switch (usage) {
    case usb::F12:
      return 0x86;
    case usb::Home:
      return 0x47;
    case usb::Up:
      return 0x48;
    case usb::PageUp:
      return 0x49;
    case usb::Left:
      return 0x4B;
    case usb::Right:
      return 0x4D;
    case usb::End:
      return 0x4F;
    case usb::Down:
      return 0x50;
    case usb::PageDown:
      return 0x51;
    case usb::Insert:
      return 0x52;
    case usb::Delete:
      return 0x53;
    default:
      return 0;
  }
}

bool isKeypadDigitKey(std::uint16_t usage) {
  return (usage >= usb::Kp1 && usage <= usb::Kp0) || usage == usb::KpPeriod;
}

// The keypad without Num Lock: the cursor keys printed on it (keypad 5 gives nothing).
int keypadScanCode(std::uint16_t usage) {
  // Keypad 1-9, 0 and the period, in usage order.
  static const unsigned char scans[11] = {0x4F, 0x50, 0x51, 0x4B, 0, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53};
  return scans[usage - usb::Kp1];
}

// Alt with a letter or digit key: the PC gives code 0 and the key's own scan code.
int altScanCode(std::uint16_t usage) {
  static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (usage >= usb::A && usage <= usb::Z) return letters[usage - usb::A];
  if (usage >= usb::Digit1 && usage <= usb::Digit0) return 0x78 + (usage - usb::Digit1);
  if (usage == usb::Minus) return 0x82;
  if (usage == usb::Equal) return 0x83;
  return 0;
}

// Ctrl with a key that is no letter: the control characters the PC gave for them.
std::string ctrlText(std::uint16_t usage) {
  switch (usage) {
    case usb::BracketLeft:
      return "\x1b";
    case usb::Backslash:
      return "\x1c";
    case usb::BracketRight:
      return "\x1d";
    case usb::Digit6:
      return "\x1e";
    case usb::Minus:
      return "\x1f";
    case usb::Digit2:
      return std::string("\0\x03", 2);  // NUL: code 0 and the key's scan code
    default:
      return {};
  }
}

bool isModifier(std::uint16_t usage) {
  return (usage >= usb::LeftCtrl && usage <= usb::RightGui) || usage == usb::CapsLock ||
         usage == usb::NumLock || usage == usb::ScrollLock;
}

std::string zeroAnd(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

}  // namespace

KeyDown pcKeyDown(std::uint16_t usage, unsigned mod, char32_t layoutChar) {
  const bool shift = mod & kShift, ctrl = mod & kCtrl, alt = mod & kLeftAlt;
  // Fullscreen: Alt+Enter as in DOS emulators, F11 as on today's desktops. The screenshot:
  // PrintScreen, and Ctrl+F5 for desktops that keep PrintScreen for themselves.
  if (((usage == usb::Enter || usage == usb::KpEnter) && alt) || usage == usb::F11)
    return {HostKey::ToggleFullscreen, {}};
  if (usage == usb::PrintScreen || (usage == usb::F5 && ctrl)) return {HostKey::SaveScreenshot, {}};
  auto key = [](std::string text) { return KeyDown{HostKey::None, std::move(text)}; };
  if (isModifier(usage)) return key({});
  switch (usage) {
    case usb::Enter:
    case usb::KpEnter:
      return key(ctrl ? "\n" : "\r");
    case usb::Escape:
      return key("\x1b");
    case usb::Backspace:
      return key(ctrl ? "\x7f" : "\b");
    case usb::Tab:
      return key(shift ? zeroAnd(0x0F) : "\t");
    case usb::Space:
      // With Ctrl or Alt held there is no text, but the PC still gave the space.
      return key(ctrl || alt ? " " : "");
    default:
      break;
  }
  if (const int scan = scanCodeOf(usage)) return key(zeroAnd(scan));
  if (isKeypadDigitKey(usage) && !(mod & kNumLock)) {
    const int scan = keypadScanCode(usage);
    return key(scan ? zeroAnd(scan) : std::string());
  }
  if (ctrl) {
    // The letter the layout shows, or on a layout without Latin letters the key's own.
    char32_t letter = layoutChar >= U'A' && layoutChar <= U'Z' ? layoutChar + 32 : layoutChar;
    if (!(letter >= U'a' && letter <= U'z') && usage >= usb::A && usage <= usb::Z)
      letter = U'a' + (usage - usb::A);
    if (letter >= U'a' && letter <= U'z') return key(std::string(1, static_cast<char>(letter - U'a' + 1)));
    return key(ctrlText(usage));
  }
  if (alt) {
    const int scan = altScanCode(usage);
    return key(scan ? zeroAnd(scan) : std::string());
  }
  return key({});
}

std::vector<std::string> pcKeysOfText(std::string_view text, unsigned mod) {
  std::vector<std::string> keys;
  if (mod & (kCtrl | kLeftAlt)) return keys;
  while (!text.empty()) {
    std::size_t n = 0;
    const auto c = cp866::decodeUtf8(text, n);
    if (!c) break;
    text.remove_prefix(n);
    const auto byte = cp866::fromUnicode(*c);
    keys.push_back(byte ? std::string(1, static_cast<char>(*byte)) : std::string());
  }
  return keys;
}

}  // namespace poplab::platform
