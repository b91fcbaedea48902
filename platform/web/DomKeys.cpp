#include "platform/web/DomKeys.h"

#include <utility>

#include "console/Cp866.h"

namespace poplab::platform {

namespace {

// The keys whose names do not follow from a pattern, with their usage codes.
constexpr std::pair<std::string_view, std::uint16_t> kNamed[] = {
    {"Enter", usb::Enter},
    {"Escape", usb::Escape},
    {"Backspace", usb::Backspace},
    {"Tab", usb::Tab},
    {"Space", usb::Space},
    {"Minus", usb::Minus},
    {"Equal", usb::Equal},
    {"BracketLeft", usb::BracketLeft},
    {"BracketRight", usb::BracketRight},
    {"Backslash", usb::Backslash},
    {"IntlHash", usb::NonUsHash},
    {"Semicolon", usb::Semicolon},
    {"Quote", usb::Quote},
    {"Backquote", usb::Backquote},
    {"Comma", usb::Comma},
    {"Period", usb::Period},
    {"Slash", usb::Slash},
    {"CapsLock", usb::CapsLock},
    {"PrintScreen", usb::PrintScreen},
    {"ScrollLock", usb::ScrollLock},
    {"Pause", usb::Pause},
    {"Insert", usb::Insert},
    {"Home", usb::Home},
    {"PageUp", usb::PageUp},
    {"Delete", usb::Delete},
    {"End", usb::End},
    {"PageDown", usb::PageDown},
    {"ArrowRight", usb::Right},
    {"ArrowLeft", usb::Left},
    {"ArrowDown", usb::Down},
    {"ArrowUp", usb::Up},
    {"NumLock", usb::NumLock},
    {"NumpadDivide", usb::KpDivide},
    {"NumpadMultiply", usb::KpMultiply},
    {"NumpadSubtract", usb::KpMinus},
    {"NumpadAdd", usb::KpPlus},
    {"NumpadEnter", usb::KpEnter},
    {"NumpadDecimal", usb::KpPeriod},
    {"IntlBackslash", usb::NonUsBackslash},
    {"ContextMenu", usb::Application},
    {"NumpadEqual", usb::KpEqual},
    {"IntlRo", usb::International1},
    {"IntlYen", usb::International3},
    {"ControlLeft", usb::LeftCtrl},
    {"ShiftLeft", usb::LeftShift},
    {"AltLeft", usb::LeftAlt},
    {"MetaLeft", usb::LeftGui},
    {"OSLeft", usb::LeftGui},
    {"ControlRight", usb::RightCtrl},
    {"ShiftRight", usb::RightShift},
    {"AltRight", usb::RightAlt},
    {"MetaRight", usb::RightGui},
    {"OSRight", usb::RightGui},
    {"NumpadComma", usb::KpComma},
    {"Lang1", usb::Lang1},
    {"Lang2", usb::Lang2},
    {"AudioVolumeMute", usb::Mute},
    {"Power", usb::Power},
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
    return static_cast<std::uint16_t>(*f <= 12 ? usb::F1 + (*f - 1) : usb::F13 + (*f - 13));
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
