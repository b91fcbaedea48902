// The page's picture of the framebuffer, as RGBA for its canvas: scaled by the sharp bilinear
// scaler to the visible canvas's size in device pixels, so that no browser's own scaling is
// relied on. Each update names only the rows that now show something else.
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
    bool any() const { return !picture.empty(); }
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
};

}  // namespace poplab::platform
