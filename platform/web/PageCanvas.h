// The page's two pictures of the framebuffer, as RGBA for its canvases: the exact one (640 wide,
// one pixel a pixel, hidden: what the tests read; screenshots come from the framebuffer itself)
// and the one a person sees, scaled by the sharp bilinear scaler to the visible canvas's size in
// device pixels, so that no browser's own scaling is relied on. Each update names only the rows
// that now show something else.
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
    int exactFirst = 0, exactCount = 0;  // rows of the exact picture
    std::vector<RowBand> picture;        // bands of the scaled picture
    bool any() const { return exactCount > 0 || !picture.empty(); }
  };

  // Brings both pictures up to date with `fb`, the scaled one at `width` x `height` device pixels
  // (none while either is 0). A new size redraws the scaled picture whole, as the canvas is then
  // blank; so does invalidate().
  Changes update(const host::Framebuffer& fb, int width, int height);
  void invalidate();

  const std::uint8_t* exactRgba() const { return reinterpret_cast<const std::uint8_t*>(exact_.data()); }
  const std::uint8_t* pictureRgba() const { return reinterpret_cast<const std::uint8_t*>(picture_.get()); }
  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }

  // The largest side drawn (the page makes no larger canvas: 4096 x 3072 is within every
  // browser's canvas limits, and 48 MB).
  static constexpr int kMaxSide = 4096;

 private:
  void updateExact(const host::Framebuffer& fb, Changes& changes);
  void updatePicture(const host::Framebuffer& fb, int width, int height, Changes& changes);

  // Pixels as the canvas takes them: bytes R, G, B, A in memory. The scaled picture is left
  // uninitialised until the scaler draws it whole.
  std::vector<std::uint32_t> exact_;
  std::unique_ptr<std::uint32_t[]> picture_;
  // What the exact picture shows, to find the rows that changed.
  bool exactValid_ = false;
  int exactHeight_ = 0;
  std::uint8_t exactBackground_ = 0;
  std::vector<std::uint8_t> exactPixels_;

  SharpScaler scaler_;
  int width_ = 0, height_ = 0, sourceHeight_ = 0;
};

}  // namespace poplab::platform
