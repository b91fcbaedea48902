// The framebuffer in an SDL window's own surface: the 4:3 picture as large as fits, centred
// between black bars, sharp-scaled, and only the rows that show something new sent to the
// screen (also across a mode change, which keeps the picture's place and size).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "platform/SharpScaler.h"

namespace poplab::platform {

class WindowPicture {
 public:
  // The framebuffer drawn is always the console's own, which stamps the rows it draws in.
  WindowPicture() { scaler_.followRowStamps(true); }
  // Draws `fb` into the window's surface and shows what changed; false without a surface.
  bool draw(SDL_Window* window, const host::Framebuffer& fb);
  // The next draw redraws the whole window (it was exposed, resized, or changed fullscreen).
  void invalidate() { needFullRedraw_ = true; }
  // A note (code page 866) in the margin beside the picture from the next draw on, or none
  // (empty); the picture itself stays as it is (MarginNote).
  void setNote(const std::string& note) {
    if (note == note_) return;
    note_ = note;
    needFullRedraw_ = true;
  }

 private:
  void drawNote(SDL_Surface* surface) const;

  bool needFullRedraw_ = true;
  std::string note_;
  SharpScaler scaler_;
  SDL_Rect place_{0, 0, 0, 0};
  int surfaceWidth_ = 0, surfaceHeight_ = 0, sourceHeight_ = 0;
  const void* surfacePixels_ = nullptr;   // the window surface the picture was drawn into
  std::vector<std::uint32_t> converted_;  // the picture, for a surface of another pixel format
};

}  // namespace poplab::platform
