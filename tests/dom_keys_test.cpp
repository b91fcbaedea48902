// The page's keys: DOM key events through the one keyboard table, as a browser reports them.
#include <gtest/gtest.h>

#include "console/Cp866.h"
#include "platform/web/DomKeys.h"

using namespace poplab::platform;

namespace {

// The NUL has to be built by count: a string made from a literal starting with \0 would end before
// its first character. zero(0x3B) is two characters long, NUL then 0x3B, which is what the F1 row
// below expects.
std::string zero(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(DomKeys, CodesNameTheUsbUsages) {
  // The pairs sit at the ends of runs and where the order breaks: KeyA 0x04 plus 25 gives KeyZ
  // 0x1D, but Digit0 comes after Digit9, so 0x1E plus 9 gives 0x27, and F13 does not follow F12.
  const std::pair<const char*, int> cases[] = {
      {"KeyA", 0x04},          {"KeyZ", 0x1D},     {"Digit1", 0x1E},      {"Digit0", 0x27},
      {"Space", 0x2C},         {"F1", 0x3A},       {"F12", 0x45},         {"F13", 0x68},
      {"Numpad1", 0x59},       {"Numpad0", 0x62},  {"NumpadEnter", 0x58}, {"ArrowUp", 0x52},
      {"ShiftLeft", 0xE1},     {"AltRight", 0xE6}, {"OSLeft", 0xE3},      {"PrintScreen", 0x46},
      {"IntlBackslash", 0x64},
  };
  for (const auto& [code, usage] : cases) EXPECT_EQ(usageOfDomCode(code), usage) << code;
  // Near misses must give no usage: a bare prefix, a lower-case or doubled letter, and function
  // key numbers just outside 1 to 24.
  for (const char* code : {"", "Key", "Keya", "KeyAA", "F0", "F25", "Digit", "Numpad", "Unidentified"})
    EXPECT_FALSE(usageOfDomCode(code)) << code;
}

TEST(DomKeys, KeyEventsGiveWhatTheDesktopGives) {
  using poplab::cp866::fromUtf8;
  struct Case {
    const char* what;
    // The physical key, whatever the layout; key below is what the layout makes of it. Ctrl+C with
    // a Cyrillic key value still expects \x03, so there the code decides.
    const char* code;
    const char* key;
    DomModifiers mod;
    HostKey host;
    // {""} is one empty string, for an event that gives no character; {} is no entry at all, as
    // the host key rows expect.
    std::vector<std::string> keys;
    // Compared only where host is None; in the other rows the value has no effect.
    bool browserDefault;
  };
  const DomModifiers none{}, shift{true}, ctrl{false, true}, alt{false, false, true},
      meta{false, false, false, true};
  // Ctrl and Alt are both set beside the AltGr flag, yet the rows expect the layout's character,
  // not a Ctrl or Alt combination.
  DomModifiers altGraph{false, true, true};
  altGraph.altGraph = true;
  // Alt without the AltGr flag: the held right Alt alone must turn "q" into text, where plain
  // Alt+A gives NUL and a scan code.
  DomModifiers rightAlt = alt;
  rightAlt.rightAltHeld = true;
  const Case cases[] = {
      {"a", "KeyA", "a", none, HostKey::None, {"a"}, false},
      {"A", "KeyA", "A", shift, HostKey::None, {"A"}, false},
      {"Russian ф", "KeyA", "ф", none, HostKey::None, {fromUtf8("ф")}, false},
      {"space", "Space", " ", none, HostKey::None, {" "}, false},
      {"Ctrl+Space", "Space", " ", ctrl, HostKey::None, {" "}, true},
      {"Enter", "Enter", "Enter", none, HostKey::None, {"\r"}, false},
      {"Tab: the program's, not the focus's", "Tab", "Tab", none, HostKey::None, {"\t"}, false},
      {"F1", "F1", "F1", none, HostKey::None, {zero(0x3B)}, true},
      {"Up", "ArrowUp", "ArrowUp", none, HostKey::None, {zero(0x48)}, false},
      {"keypad 1, Num Lock on", "Numpad1", "1", none, HostKey::None, {"1"}, false},
      {"keypad 1, Num Lock off", "Numpad1", "End", none, HostKey::None, {zero(0x4F)}, false},
      {"Shift alone", "ShiftLeft", "Shift", shift, HostKey::None, {""}, false},
      {"a character code page 866 lacks", "KeyE", "€", altGraph, HostKey::None, {""}, false},
      {"AltGr: the layout's character", "KeyQ", "@", altGraph, HostKey::None, {"@"}, false},
      {"right Alt held: text, as AltGr", "KeyQ", "q", rightAlt, HostKey::None, {"q"}, false},
      {"Ctrl+C: the PC's, and the browser copies", "KeyC", "c", ctrl, HostKey::None, {"\x03"}, true},
      {"Ctrl+C on a Russian layout", "KeyC", "с", ctrl, HostKey::None, {"\x03"}, true},
      {"Alt+A", "KeyA", "a", alt, HostKey::None, {zero(0x1E)}, true},
      {"Cmd+Q: the system's", "KeyQ", "q", meta, HostKey::None, {""}, true},
      {"a dead key", "BracketLeft", "Dead", none, HostKey::None, {""}, false},
      {"Alt+Enter", "Enter", "Enter", alt, HostKey::ToggleFullscreen, {}, false},
      {"F11", "F11", "F11", none, HostKey::ToggleFullscreen, {}, false},
      {"Ctrl+F5", "F5", "F5", ctrl, HostKey::SaveScreenshot, {}, false},
      {"PrintScreen", "PrintScreen", "PrintScreen", none, HostKey::SaveScreenshot, {}, false},
  };
  for (const auto& c : cases) {
    const DomKeyDown k = pcKeysOfDomKeyDown(c.code, c.key, c.mod);
    EXPECT_EQ(k.hostKey, c.host) << c.what;
    EXPECT_EQ(k.keys, c.keys) << c.what;
    if (c.host == HostKey::None) {
      EXPECT_EQ(k.browserDefault, c.browserDefault) << c.what;
    }
  }
}

}  // namespace
