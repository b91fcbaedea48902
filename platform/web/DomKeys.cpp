#include "platform/web/DomKeys.h"

#include <utility>

#include "console/Cp866.h"

namespace poplab::platform {

namespace {

// The keys whose names do not follow from a pattern, with their usage codes.
constexpr std::pair<std::string_view, std::uint16_t> kNamed[] = {
    {"Enter", 0x28},
    {"Escape", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"IntlHash", 0x32},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"CapsLock", 0x39},
    {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"ArrowRight", 0x4F},
    {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},
    {"ArrowUp", 0x52},
    {"NumLock", 0x53},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},
    {"NumpadDecimal", 0x63},
    {"IntlBackslash", 0x64},
    {"ContextMenu", 0x65},
    {"NumpadEqual", 0x67},
    {"IntlRo", 0x87},
    {"IntlYen", 0x89},
    {"ControlLeft", 0xE0},
    {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},
    {"MetaLeft", 0xE3},
    {"OSLeft", 0xE3},
    {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},
    {"AltRight", 0xE6},
    {"MetaRight", 0xE7},
    {"OSRight", 0xE7},
    {"NumpadComma", 0x85},
    {"Lang1", 0x90},
    {"Lang2", 0x91},
    {"AudioVolumeMute", 0x7F},
    {"Power", 0x66},
};

std::optional<int> numberAfter(std::string_view code, std::string_view prefix, int min, int max) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  int n = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9' || n > 100) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return std::nullopt;
  return n;
}

// The one character `key` stands for, or nothing for a named key ("Enter", "Dead").
std::optional<char32_t> characterOf(std::string_view key) {
  std::size_t length = 0;
  const auto c = cp866::decodeUtf8(key, length);
  if (!c || length != key.size()) return std::nullopt;
  return c;
}

char32_t lowerLatin(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace

std::optional<std::uint16_t> usageOfDomCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<std::uint16_t>(usb::A + (code[3] - 'A'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<std::uint16_t>(code[5] == '0' ? usb::Digit0 : usb::Digit1 + (code[5] - '1'));
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return static_cast<std::uint16_t>(code[6] == '0' ? usb::Kp0 : usb::Kp1 + (code[6] - '1'));
  if (const auto f = numberAfter(code, "F", 1, 24))
    return static_cast<std::uint16_t>(*f <= 12 ? usb::F1 + (*f - 1) : 0x68 + (*f - 13));
  for (const auto& [name, usage] : kNamed)
    if (name == code) return usage;
  return std::nullopt;
}

DomKeyDown pcKeysOfDomKeyDown(std::string_view code, std::string_view key, const DomModifiers& m) {
  DomKeyDown out;
  const auto usage = usageOfDomCode(code);
  const auto character = characterOf(key);
  // Command on a Mac, the Windows key elsewhere: the system's and the browser's, never the PC's.
  if (m.meta) {
    out.keys.emplace_back();
    out.browserDefault = true;
    return out;
  }
  unsigned mods = 0;
  if (m.shift) mods |= kShift;
  if (m.altGraph) {
    mods |= kRightAlt;  // the third level's character follows, as text would
  } else {
    if (m.ctrl) mods |= kCtrl;
    if (m.alt) mods |= m.rightAltHeld ? kRightAlt : kLeftAlt;
  }
  // The keypad tells Num Lock by what it gives: a digit, or the cursor key printed on it.
  const bool keypadDigit = usage && ((*usage >= usb::Kp1 && *usage <= usb::Kp0) || *usage == usb::KpPeriod);
  if (keypadDigit && character) mods |= kNumLock;
  const KeyDown down = pcKeyDown(usage.value_or(0), mods, character ? lowerLatin(*character) : 0);
  out.hostKey = down.hostKey;
  if (down.hostKey != HostKey::None) return out;
  if (!down.keyText.empty()) {
    out.keys.push_back(down.keyText);
  } else if (character) {
    out.keys = pcKeysOfText(key, mods);
  }
  if (out.keys.empty()) out.keys.emplace_back();
  // Chords and function keys are the browser's shortcuts too (Ctrl+W, Alt+Left, F5, F12): the
  // program gets the key, and the browser does its part. All else is the program's alone, so
  // that the space bar does not scroll and Tab does not move the focus away.
  const bool functionKey = usage && *usage >= usb::F1 && *usage <= usb::F12;
  out.browserDefault = (mods & (kCtrl | kLeftAlt)) != 0 || functionKey;
  return out;
}

}  // namespace poplab::platform
