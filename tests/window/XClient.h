// X11 requests that a person makes with the mouse or a window manager makes for them: asking a
// window to close, resizing it, and reading its pixels. Kept apart from the tests: Xlib's
// macros clash with other headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Png.h"

namespace poplab::wintest {

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  bool ok() const;
  // WM_DELETE_WINDOW, as the close button sends it.
  void requestClose(const std::string& window);
  void resize(const std::string& window, unsigned width, unsigned height);
  // The window's pixels as shown, 0xRRGGBB.
  platform::RgbImage grab(const std::string& window);
  // One row of the whole screen, 0xRRGGBB: cheap enough to poll every millisecond.
  std::vector<std::uint32_t> screenRow(int y);
  int screenWidth() const;
  int screenHeight() const;
  // Presses and releases a key as the keyboard would (XTest), to the focused window.
  void pressKey(const std::string& keysym);
  // Presses the keys in order and releases them in reverse, all in one burst, as an on-screen
  // keyboard or a remote tool types a chord ("Control_L", "0").
  void chord(const std::vector<std::string>& keysyms);
  // Holds every other client's requests while on (XGrabServer): a program that waits for the
  // server's answer stands still at that point.
  void holdServer(bool on);
  // The window's legacy title (WM_NAME) as a window manager without UTF-8 reads it, in UTF-8.
  std::string legacyTitle(const std::string& window);
  // The window's WM_CLASS: its instance part, then its class part.
  std::pair<std::string, std::string> windowClass(const std::string& window);

 private:
  struct Connection;
  std::unique_ptr<Connection> c_;
};

}  // namespace poplab::wintest
