#include <gtest/gtest.h>

#include "console/Cp866.h"
#include "platform/sdl/PcKeyboard.h"

using namespace poplab::platform;

namespace {

std::string zero(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(PcKeyboard, KeyDownsGiveThePcKeyTexts) {
  struct Case {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mod;
    HostKey host;
    std::string text;
  };
  const Case cases[] = {
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, HostKey::None, zero(0x3B)},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, HostKey::None, zero(0x44)},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, HostKey::None, zero(0x86)},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, HostKey::None, zero(0x48)},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, HostKey::None, zero(0x53)},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, HostKey::None, "\r"},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, HostKey::None, "\r"},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, HostKey::None, "\x1b"},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, HostKey::None, "\b"},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, HostKey::None, "\t"},
      {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, HostKey::None, zero(0x0F)},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, HostKey::None, ""},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, HostKey::None, ""},
      {"a: its character comes as text", SDL_SCANCODE_A, SDLK_a, 0, HostKey::None, ""},
      {"keypad 1, Num Lock on: text", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, HostKey::None, ""},
      {"keypad 1, Num Lock off: End", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, HostKey::None, zero(0x4F)},
      {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, HostKey::None, ""},
      {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, HostKey::None, "\x03"},
      {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, HostKey::None, zero(0x1E)},
      {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, HostKey::None, zero(0x78)},
      {"AltGr+a: text", SDL_SCANCODE_A, SDLK_a, KMOD_RALT, HostKey::None, ""},
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen, ""},
      {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, HostKey::SaveScreenshot, ""},
  };
  for (const auto& c : cases) {
    const KeyDown k = pcKeyDown(c.scancode, c.keycode, c.mod);
    EXPECT_EQ(k.hostKey, c.host) << c.what;
    EXPECT_EQ(k.keyText, c.text) << c.what;
  }
}

TEST(PcKeyboard, TextGivesCodePage866Characters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pcKeysOfText(" ", 0), V{" "});
  EXPECT_EQ(pcKeysOfText("1", KMOD_NUM), V{"1"});
  EXPECT_EQ(pcKeysOfText("ж", 0), V{poplab::cp866::fromUtf8("ж")});  // a Russian layout
  EXPECT_EQ(pcKeysOfText("Ёa", KMOD_RALT), (V{"\xF0", "a"}));
  EXPECT_EQ(pcKeysOfText("€", 0), V{""});         // code page 866 lacks it: no key, but it went down
  EXPECT_EQ(pcKeysOfText("c", KMOD_LCTRL), V{});  // taken as Ctrl+C when it went down
  EXPECT_EQ(pcKeysOfText("a", KMOD_LALT), V{});
}

}  // namespace
