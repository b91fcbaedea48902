// The page's picture of the framebuffer, as RGBA for its canvas: scaled by the sharp bilinear
// scaler to the visible canvas's size in device pixels, so that no browser's own scaling is
// relied on. Each update names only the rows that now show something else, and their columns
// that do: the rest of those rows in pictureRgba() may still hold an older picture (after a fill).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/Framebuffer.h"
#include "platform/SharpScaler.h"

namespace poplab::platform {

class PageCanvas {
 public:
  struct Changes {
    std::vector<RowBand> picture;  // bands of the scaled picture
    // Or the whole picture one colour, 0x00RRGGBB, for the canvas to fill: a cleared screen,
    // which then costs no scaling and no copy.
    bool filled = false;
    std::uint32_t fill = 0;
    bool any() const { return filled || !picture.empty(); }
  };

  // Brings the picture up to date with `fb` at `width` x `height` device pixels (none while
  // either is 0). A new size redraws it whole, as the canvas is then blank; so does invalidate().
  Changes update(const host::Framebuffer& fb, int width, int height);
  void invalidate();

  const std::uint8_t* pictureRgba() const { return reinterpret_cast<const std::uint8_t*>(picture_.get()); }
  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }

  // The largest side drawn (the page makes no larger canvas: 4096 x 3072 is within every
  // browser's canvas limits, and 48 MB).
  static constexpr int kMaxSide = 4096;

 private:
  void updatePicture(const host::Framebuffer& fb, int width, int height, Changes& changes);

  // Pixels as the canvas takes them: bytes R, G, B, A in memory, left uninitialised until the
  // scaler draws them whole.
  std::unique_ptr<std::uint32_t[]> picture_;

  SharpScaler scaler_;
  int width_ = 0, height_ = 0, sourceHeight_ = 0;
  // The colour the whole canvas was last filled with, while it shows nothing else; -1 otherwise.
  std::int64_t filledWith_ = -1;
};

}  // namespace poplab::platform
