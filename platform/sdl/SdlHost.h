// The real window: the framebuffer shown crisp in a resizable 4:3 window, the PC keyboard
// mapped from SDL's events, waits that sleep until an event, a signal or their time comes, and
// the hand-over to the next program. SDL alone: the system's part is platform/os/, the window
// system's platform/sdl/WindowSystem.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/HostLoop.h"
#include "host/ScreenText.h"
#include "platform/Handover.h"
#include "platform/files/ScreenshotWriter.h"
#include "platform/os/Wake.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowPicture.h"

namespace poplab::platform {

class SdlHost final : public host::HostLoop {
 public:
  // Opens the window; without a display prints one line naming the program and the cause on
  // stderr and returns null.
  static std::unique_ptr<SdlHost> open(const ProgramIdentity& identity);
  ~SdlHost() override;

  int probeFile(const std::string& path) override;
  int replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) override;
  std::vector<std::string> handedOverKeys() override { return handover_.keys; }

  // Shows `text` as the window's title for a few seconds, then the program's own title again.
  void confirm(const std::string& text);

  // As confirm(), from any thread: the window shows it at its next event or wait.
  void announce(std::string text);

  // Whether the screen is to be spoken: as the program before asked (in the hand-over), or as
  // set here; handed on to the next program.
  bool speechAsked() const { return handover_.speak; }
  void setSpeechAsked(bool asked) { handover_.speak = asked; }
  // Who is told the screen's text as the console tells it (on the program's thread).
  void onScreenText(std::function<void(const host::ScreenText&)> listener) {
    textListener_ = std::move(listener);
  }
  void screenTextChanged(const host::ScreenText& text) override {
    if (textListener_) textListener_(text);
  }

 protected:
  // HostLoop
  double now() override;
  double timeOfDay() override;
  // Sleeps until an event or a signal comes, or until `deadline` or the end of a confirmation
  // in the title.
  void sleepUntil(double deadline) override;
  bool pollEvents() override;
  void present(const host::Framebuffer& fb) override;

 private:
  SdlHost(ProgramIdentity identity, SDL_Window* window, Handover handover);

  // The earliest of `deadline` and the end of a confirmation in the title.
  double nextDeadline(double deadline) const;
  void handle(const SDL_Event& event);
  void onKeyDown(const SDL_KeyboardEvent& key);
  void onText(const char* utf8);
  void checkSignals();
  // The window was closed, or a signal came: the program ends with `status` (host/ProgramEnd.h).
  [[noreturn]] static void endFromOutside(int status);
  void toggleFullscreen();
  bool fullscreen() const;
  // Fullscreen without a window manager: the window sized to its screen, or back.
  void setKioskFullscreen(bool on);
  void saveScreenshot();
  // Confirms (or reports) the screenshots saved since the last look.
  void confirmScreenshots();
  void restoreTitleIfDue();
  void showAnnounced();
  // The window's place and size now, as the next program should take them.
  WindowPlacement placement() const;
  void closeDown();

  ProgramIdentity identity_;
  SDL_Window* window_;
  Handover handover_;
  os::Waitable display_ = os::kNoWaitable;  // the display connection, watched while sleeping

  WindowPicture picture_;
  WindowPlacement windowed_;    // the place and size before going fullscreen
  double titleRestoreAt_ = -1;  // when a confirmation in the title ends
  bool kioskFullscreen_ = false;
  Uint16 textMods_ = 0;  // the modifiers of the last key-down, for its text event
  ScreenshotWriter screenshots_;
  std::mutex announcedMutex_;
  std::string announced_;     // from announce(), not shown yet
  os::Wakeup announcedWake_;  // rung once something was announced
  std::function<void(const host::ScreenText&)> textListener_;
  std::string marginNote_;  // the announcement in the margin (code page 866) until the title comes back
};

}  // namespace poplab::platform
