/*
 * Checks the two paths by which a key press becomes the bytes a PC program reads. pcKeyDown sees
 * the key itself and answers with a key text or a host action; pcKeysOfText sees the characters
 * typed and answers with code page 866 strings. One press can reach both paths, so the
 * expectations divide the work: a plain character is left to the text path, while a Ctrl or left
 * Alt chord is settled at key down and its text gives an empty list.
 */
#include <gtest/gtest.h>

#include "console/Cp866.h"
#include "platform/PcKeyboard.h"

using namespace poplab::platform;

namespace {

// Built from a counted string because a literal starting with NUL would convert to an empty
// std::string. zero(0x3B) is the two bytes 00 3B.
std::string zero(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(PcKeyboard, KeyDownsGiveThePcKeyTexts) {
  struct Case {
    const char* what;
    // The key's position, whatever the layout: usb::A + 2 is the C key and usb::Kp1 + 4 is keypad
    // 5.
    std::uint16_t usage;
    // A bit mask that also carries the Num Lock state. The two Alt keys have separate bits, since
    // left Alt+A gives a scan code and AltGr+a gives text.
    unsigned mod;
    // 0 for a key without a character. The Russian Ctrl+C row passes a Cyrillic letter and still
    // expects 03, so the control code must follow the key.
    char32_t layoutChar;
    HostKey host;
    // Empty means key down yields nothing, as in every row that names a host action.
    std::string text;
  };
  const Case cases[] = {
      {"F1", usb::F1, 0, 0, HostKey::None, zero(0x3B)},
      {"F10", usb::F10, 0, 0, HostKey::None, zero(0x44)},
      {"F5", usb::F5, 0, 0, HostKey::None, zero(0x3F)},
      {"F12", usb::F12, 0, 0, HostKey::None, zero(0x86)},
      {"Up", usb::Up, 0, 0, HostKey::None, zero(0x48)},
      {"Delete", usb::Delete, 0, 0, HostKey::None, zero(0x53)},
      {"Enter", usb::Enter, 0, 0, HostKey::None, "\r"},
      {"keypad Enter", usb::KpEnter, 0, 0, HostKey::None, "\r"},
      {"Escape", usb::Escape, 0, 0, HostKey::None, "\x1b"},
      {"Backspace", usb::Backspace, 0, 0, HostKey::None, "\b"},
      {"Tab", usb::Tab, 0, 0, HostKey::None, "\t"},
      {"Shift+Tab", usb::Tab, kShift, 0, HostKey::None, zero(0x0F)},
      {"Shift alone", 0xE1, kShift, 0, HostKey::None, ""},
      {"Caps Lock", usb::CapsLock, 0, 0, HostKey::None, ""},
      {"a: its character comes as text", usb::A, 0, U'a', HostKey::None, ""},
      {"space: as text", usb::Space, 0, U' ', HostKey::None, ""},
      {"keypad 1, Num Lock on: text", usb::Kp1, kNumLock, U'1', HostKey::None, ""},
      {"keypad 1, Num Lock off: End", usb::Kp1, 0, 0, HostKey::None, zero(0x4F)},
      {"keypad 5, Num Lock off", usb::Kp1 + 4, 0, 0, HostKey::None, ""},
      {"keypad period, Num Lock off: Del", usb::KpPeriod, 0, 0, HostKey::None, zero(0x53)},
      {"Ctrl+C", usb::A + 2, kCtrl, U'c', HostKey::None, "\x03"},
      {"Ctrl+C on a Russian layout", usb::A + 2, kCtrl, U'с', HostKey::None, "\x03"},
      {"Ctrl+Shift+C", usb::A + 2, kCtrl | kShift, U'C', HostKey::None, "\x03"},
      {"Alt+A", usb::A, kLeftAlt, U'a', HostKey::None, zero(0x1E)},
      {"Alt+1", usb::Digit1, kLeftAlt, U'1', HostKey::None, zero(0x78)},
      {"AltGr+a: text", usb::A, kRightAlt, U'a', HostKey::None, ""},
      // Chords that the PC answered with a character although no text comes with them.
      {"Ctrl+Space", usb::Space, kCtrl, U' ', HostKey::None, " "},
      {"Alt+Space", usb::Space, kLeftAlt, U' ', HostKey::None, " "},
      {"Ctrl+Enter: line feed", usb::Enter, kCtrl, 0, HostKey::None, "\n"},
      {"Ctrl+Backspace: DEL", usb::Backspace, kCtrl, 0, HostKey::None, "\x7f"},
      {"Ctrl+[", usb::BracketLeft, kCtrl, U'[', HostKey::None, "\x1b"},
      {"Ctrl+\\", usb::Backslash, kCtrl, U'\\', HostKey::None, "\x1c"},
      {"Ctrl+]", usb::BracketRight, kCtrl, U']', HostKey::None, "\x1d"},
      {"Ctrl+6", usb::Digit6, kCtrl, U'6', HostKey::None, "\x1e"},
      {"Ctrl+-", usb::Minus, kCtrl, U'-', HostKey::None, "\x1f"},
      {"Ctrl+2: NUL", usb::Digit2, kCtrl, U'2', HostKey::None, zero(0x03)},
      {"Ctrl+1: nothing", usb::Digit1, kCtrl, U'1', HostKey::None, ""},
      {"Alt+-", usb::Minus, kLeftAlt, U'-', HostKey::None, zero(0x82)},
      {"Alt+=", usb::Equal, kLeftAlt, U'=', HostKey::None, zero(0x83)},
      {"Alt+Enter", usb::Enter, kLeftAlt, 0, HostKey::ToggleFullscreen, ""},
      {"PrintScreen", usb::PrintScreen, 0, 0, HostKey::SaveScreenshot, ""},
      {"Ctrl+F5", usb::F5, kCtrl, 0, HostKey::SaveScreenshot, ""},
      {"Ctrl+Shift+F5", usb::F5, kCtrl | kShift, 0, HostKey::SaveScreenshot, ""},
      {"Alt+F5: the key", usb::F5, kLeftAlt, 0, HostKey::None, zero(0x3F)},
      {"F11", usb::F11, 0, 0, HostKey::ToggleFullscreen, ""},
      {"Shift+F11", usb::F11, kShift, 0, HostKey::ToggleFullscreen, ""},
  };
  for (const auto& c : cases) {
    const KeyDown k = pcKeyDown(c.usage, c.mod, c.layoutChar);
    EXPECT_EQ(k.hostKey, c.host) << c.what;
    EXPECT_EQ(k.keyText, c.text) << c.what;
  }
}

TEST(PcKeyboard, TextGivesCodePage866Characters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pcKeysOfText(" ", 0), V{" "});
  EXPECT_EQ(pcKeysOfText("1", kNumLock), V{"1"});
  EXPECT_EQ(pcKeysOfText("ж", 0), V{poplab::cp866::fromUtf8("ж")});  // a Russian layout
  // Ё takes two bytes in UTF-8 but one, F0, here; each character gets its own element. The extra
  // parentheses keep the macro from splitting at the comma.
  EXPECT_EQ(pcKeysOfText("Ёa", kRightAlt), (V{"\xF0", "a"}));
  EXPECT_EQ(pcKeysOfText("€", 0), V{""});    // code page 866 lacks it: no key, but it went down
  EXPECT_EQ(pcKeysOfText("c", kCtrl), V{});  // taken as Ctrl+C when it went down
  // The Alt+Space row already gave this space at key down; a second one here would double it.
  EXPECT_EQ(pcKeysOfText(" ", kLeftAlt), V{});
}

}  // namespace
