// How the keys of today's keyboards become the PC's key texts: one code page 866 character, or
// code 0 and the PC scan code for a key without one. Keys are named by their USB usage codes
// (keyboard page), which is what SDL's scancodes are and what the DOM's `code` names, so every
// host maps keys through this one table. Printable characters come from the host's text, all
// else from the key going down, so no key counts twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poplab::platform {

// USB usage codes of the keys the table knows.
namespace usb {
inline constexpr std::uint16_t A = 0x04;
inline constexpr std::uint16_t Z = 0x1D;
inline constexpr std::uint16_t Digit1 = 0x1E;
inline constexpr std::uint16_t Digit2 = 0x1F;
inline constexpr std::uint16_t Digit6 = 0x23;
inline constexpr std::uint16_t Digit0 = 0x27;
inline constexpr std::uint16_t Enter = 0x28;
inline constexpr std::uint16_t Escape = 0x29;
inline constexpr std::uint16_t Backspace = 0x2A;
inline constexpr std::uint16_t Tab = 0x2B;
inline constexpr std::uint16_t Space = 0x2C;
inline constexpr std::uint16_t Minus = 0x2D;
inline constexpr std::uint16_t Equal = 0x2E;
inline constexpr std::uint16_t BracketLeft = 0x2F;
inline constexpr std::uint16_t BracketRight = 0x30;
inline constexpr std::uint16_t Backslash = 0x31;
inline constexpr std::uint16_t NonUsHash = 0x32;
inline constexpr std::uint16_t Semicolon = 0x33;
inline constexpr std::uint16_t Quote = 0x34;
inline constexpr std::uint16_t Backquote = 0x35;
inline constexpr std::uint16_t Comma = 0x36;
inline constexpr std::uint16_t Period = 0x37;
inline constexpr std::uint16_t Slash = 0x38;
inline constexpr std::uint16_t CapsLock = 0x39;
inline constexpr std::uint16_t F1 = 0x3A;
inline constexpr std::uint16_t F5 = 0x3E;
inline constexpr std::uint16_t F10 = 0x43;
inline constexpr std::uint16_t F11 = 0x44;
inline constexpr std::uint16_t F12 = 0x45;
inline constexpr std::uint16_t PrintScreen = 0x46;
inline constexpr std::uint16_t ScrollLock = 0x47;
inline constexpr std::uint16_t Pause = 0x48;
inline constexpr std::uint16_t Insert = 0x49;
inline constexpr std::uint16_t Home = 0x4A;
inline constexpr std::uint16_t PageUp = 0x4B;
inline constexpr std::uint16_t Delete = 0x4C;
inline constexpr std::uint16_t End = 0x4D;
inline constexpr std::uint16_t PageDown = 0x4E;
inline constexpr std::uint16_t Right = 0x4F;
inline constexpr std::uint16_t Left = 0x50;
inline constexpr std::uint16_t Down = 0x51;
inline constexpr std::uint16_t Up = 0x52;
inline constexpr std::uint16_t NumLock = 0x53;
inline constexpr std::uint16_t KpDivide = 0x54;
inline constexpr std::uint16_t KpMultiply = 0x55;
inline constexpr std::uint16_t KpMinus = 0x56;
inline constexpr std::uint16_t KpPlus = 0x57;
inline constexpr std::uint16_t KpEnter = 0x58;
inline constexpr std::uint16_t Kp1 = 0x59;
inline constexpr std::uint16_t Kp0 = 0x62;
inline constexpr std::uint16_t KpPeriod = 0x63;
inline constexpr std::uint16_t NonUsBackslash = 0x64;
inline constexpr std::uint16_t Application = 0x65;
inline constexpr std::uint16_t Power = 0x66;
inline constexpr std::uint16_t KpEqual = 0x67;
inline constexpr std::uint16_t F13 = 0x68;
inline constexpr std::uint16_t Mute = 0x7F;
inline constexpr std::uint16_t KpComma = 0x85;
inline constexpr std::uint16_t International1 = 0x87;  // the Japanese Ro
inline constexpr std::uint16_t International3 = 0x89;  // the Japanese Yen
inline constexpr std::uint16_t Lang1 = 0x90;
inline constexpr std::uint16_t Lang2 = 0x91;
inline constexpr std::uint16_t LeftCtrl = 0xE0;
inline constexpr std::uint16_t LeftShift = 0xE1;
inline constexpr std::uint16_t LeftAlt = 0xE2;
inline constexpr std::uint16_t LeftGui = 0xE3;
inline constexpr std::uint16_t RightCtrl = 0xE4;
inline constexpr std::uint16_t RightShift = 0xE5;
inline constexpr std::uint16_t RightAlt = 0xE6;
inline constexpr std::uint16_t RightGui = 0xE7;
}  // namespace usb

// Modifier state as the key went down.
enum KeyModifier : unsigned {
  kShift = 1,
  kCtrl = 2,
  kLeftAlt = 4,
  kRightAlt = 8,  // AltGr: a layout's third level, not the PC's Alt
  kNumLock = 16,
};

// Keys for the window itself, never for the program.
enum class HostKey { None, ToggleFullscreen, SaveScreenshot };

struct KeyDown {
  HostKey hostKey = HostKey::None;
  // With no host key: the key text for the queue, or empty for a key that only goes down (a
  // modifier alone, or a key whose character follows as text).
  std::string keyText;
};

// `layoutChar`: the character the layout puts on the key, lower case, 0 if none or unknown.
KeyDown pcKeyDown(std::uint16_t usage, unsigned modifiers, char32_t layoutChar = 0);

// The key texts of typed text, one per character; empty for a character code page 866 lacks.
// None while Ctrl or the left Alt is held: those chords were taken as they went down.
std::vector<std::string> pcKeysOfText(std::string_view utf8, unsigned modifiers);

}  // namespace poplab::platform
