/*
 * Scales the framebuffer into the window's surface and presents either the whole window or only
 * the changed bands. A new surface size, another pixel buffer or a pending request makes draw()
 * invalidate the scaler and repaint bars and note before the picture. The note is laid out around
 * place_, so the place is worked out first.
 */
#include "platform/sdl/WindowPicture.h"

#include "console/Glyphs.h"
#include "platform/sdl/MarginNote.h"

namespace poplab::platform {

void WindowPicture::drawNote(SDL_Surface* surface) const {
  if (note_.empty()) return;
  const NoteLayout layout =
      layoutMarginNote(surface->w, surface->h, {place_.x, place_.y, place_.w, place_.h}, note_);
  const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  const int s = layout.scale;
  for (std::size_t row = 0; row < layout.lines.size(); ++row) {
    const std::string& line = layout.lines[row];
    const int top = layout.y + static_cast<int>(row) * layout.lineHeight;
    for (std::size_t col = 0; col < line.size(); ++col) {
      // Code page 866 letters lie above 0x7F; as a signed char they would give a negative index.
      const auto& glyph = glyphs::kCell8x14[static_cast<unsigned char>(line[col])];
      const int left = layout.x + static_cast<int>(col) * 8 * s;
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
          if (glyph[y] & (0x80 >> x)) {
            // Bit 0x80 is the leftmost column. At scale 2, the bit at x = 3, y = 5 fills a 2x2
            // square at left + 6, top + 10.
            const SDL_Rect dot{left + x * s, top + y * s, s, s};
            SDL_FillRect(surface, &dot, white);
          }
    }
  }
}

bool WindowPicture::draw(SDL_Window* window, const host::Framebuffer& fb) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // needFullRedraw_ is left as it was, so a pending full redraw waits for the next draw that gets
  // a surface.
  if (!surface) return false;
  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
  // Another pixel buffer need not hold what was drawn before, so partial updates cannot build on
  // it.
  bool bars = needFullRedraw_ || surface->pixels != surfacePixels_;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    // The 4:3 picture, as large as fits, centred; black bars around it.
    int w = surface->w, h = surface->w * 3 / 4;
    // 1280x1024 gives 1280x960 with 32 black rows above and below; 1920x1080 would need 1440 rows,
    // so it becomes 1440x1080 with 240 columns at each side.
    if (h > surface->h) {
      h = surface->h;
      w = surface->h * 4 / 3;
    }
    place_ = {(surface->w - w) / 2, (surface->h - h) / 2, w, h};
    // Makes the height test below see a change, so that the scaler is configured for the new
    // place.
    sourceHeight_ = 0;
    bars = true;
  }
  // A mode change keeps the picture's place and size: the scaler then renders only the rows that
  // show something else now.
  if (fb.height != sourceHeight_) {
    sourceHeight_ = fb.height;
    scaler_.configure(place_.w, place_.h, sourceHeight_);
  }
  if (bars) scaler_.invalidate();
  surfacePixels_ = surface->pixels;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (bars) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect around[4] = {{0, 0, surface->w, place_.y},
                                {0, place_.y + place_.h, surface->w, surface->h - place_.y - place_.h},
                                {0, place_.y, place_.x, place_.h},
                                {place_.x + place_.w, place_.y, surface->w - place_.x - place_.w, place_.h}};
    for (const SDL_Rect& r : around)
      if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    drawNote(surface);
  }
  std::vector<RowBand> bands;
  if (direct) {
    // SDL's pitch counts bytes; the scaler is given 32-bit pixels per row, padding included.
    const int pitch = surface->pitch / 4;
    auto* base = static_cast<std::uint32_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(place_.y) * pitch + place_.x;
    bands = scaler_.update(fb, base, pitch);
  } else {
    // Another pixel format: the picture kept in ours, converted band by band.
    converted_.resize(static_cast<std::size_t>(place_.w) * place_.h);
    // converted_ keeps the picture between draws, since only the changed bands are converted from
    // it. A new size also sets bars, which invalidates the scaler and has the picture rendered
    // afresh.
    bands = scaler_.update(fb, converted_.data(), place_.w);
    for (const RowBand& b : bands) {
      auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(place_.y + b.from) * surface->pitch +
                  (place_.x + b.left) * surface->format->BytesPerPixel;
      SDL_ConvertPixels(b.right - b.left, b.to - b.from, SDL_PIXELFORMAT_RGB888,
                        converted_.data() + static_cast<std::ptrdiff_t>(b.from) * place_.w + b.left,
                        place_.w * 4, surface->format->format, dst, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  needFullRedraw_ = false;
  // Bars and note lie outside the scaler's bands, so the whole window is sent.
  if (bars) {
    SDL_UpdateWindowSurface(window);
    return true;
  }
  if (bands.empty()) return true;
  std::vector<SDL_Rect> rects;
  // Only what changed goes to the display: a typed character is a cell, not a band of rows.
  for (const RowBand& b : bands)
    rects.push_back({place_.x + b.left, place_.y + b.from, b.right - b.left, b.to - b.from});
  SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  return true;
}

}  // namespace poplab::platform
