// The real window: the framebuffer shown crisp in a resizable 4:3 window, the PC keyboard
// mapped from SDL's events, waits that sleep until an event, a signal or their time comes, and
// exec for the hand-over.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handover.h"
#include "platform/Host.h"
#include "platform/SharpScaler.h"
#include "platform/posix/ScreenshotWriter.h"

namespace poplab::platform {

struct ProgramIdentity {
  std::string name;         // "fleapop": messages and screenshot names
  std::string windowTitle;  // UTF-8
  int iconSize = 0;         // the window's icon, iconSize square, 0xAARRGGBB
  std::vector<std::uint32_t> icon;
};

class SdlHost final : public Host {
 public:
  // Opens the window; without a display prints one line naming the program and the cause on
  // stderr and ends with status 1.
  static std::unique_ptr<SdlHost> openOrExit(const ProgramIdentity& identity);
  ~SdlHost() override;

  void connect(const Framebuffer& framebuffer, KeySink& keys) override;
  void framebufferChanged() override;
  double readClock() override;
  bool wait(double seconds, bool endOnKeyDown) override;
  void idle() override;
  void deliverPending() override { pump(); }
  int probeFile(const std::string& path) override;
  [[noreturn]] void replaceWith(const std::string& path,
                                const std::vector<std::string>& waitingKeys) override;
  [[noreturn]] void exit(int status) override;
  std::vector<std::string> handedOverKeys() override { return handover_.keys; }

 private:
  SdlHost(ProgramIdentity identity, SDL_Window* window, Handover handover);

  static double now();
  static double timeOfDay();
  // Handles every event already waiting; true if there was any.
  bool pump();
  // Sleeps until an event or a signal comes, or until `deadline` (now() seconds; < 0: none).
  void sleepUntil(double deadline);
  // The earliest of `deadline` and the end of a confirmation in the title.
  double nextDeadline(double deadline) const;
  void handle(const SDL_Event& event);
  void onKeyDown(const SDL_KeyboardEvent& key);
  void onText(const char* utf8);
  void deliver(std::string_view keyText);
  void checkSignals();
  void presentIfDirty();
  void present();
  void toggleFullscreen();
  void saveScreenshot();
  // Confirms (or reports) the screenshots saved since the last look.
  void confirmScreenshots();
  // Shows `text` as the window's title for a few seconds.
  void confirm(const std::string& text);
  void restoreTitleIfDue();
  // The window's place and size now, as the next program should take them.
  WindowPlacement placement() const;
  void closeDown();

  ProgramIdentity identity_;
  SDL_Window* window_;
  Handover handover_;
  const Framebuffer* fb_ = nullptr;
  KeySink* keys_ = nullptr;
  int displayFd_ = -1;  // the display connection, watched while sleeping

  bool needFullRedraw_ = true;
  bool dirty_ = true;
  double dirtySince_ = 0;  // the first change not shown yet
  SharpScaler scaler_;
  SDL_Rect picture_{0, 0, 0, 0};
  int surfaceWidth_ = 0, surfaceHeight_ = 0, sourceHeight_ = 0;
  const void* surfacePixels_ = nullptr;   // the window surface the picture was drawn into
  std::vector<std::uint32_t> converted_;  // the picture, for a surface of another pixel format
  WindowPlacement windowed_;              // the place and size before going fullscreen
  bool keyWentDown_ = false;
  double titleRestoreAt_ = -1;  // when a confirmation in the title ends
  ScreenshotWriter screenshots_;
};

}  // namespace poplab::platform
