#include "platform/web/PageCanvas.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace poplab::platform {

namespace {

// 0x00RRGGBB to the canvas's byte order (R, G, B, A in memory, on a little-endian machine).
inline std::uint32_t canvasPixel(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
}

}  // namespace

void PageCanvas::invalidate() {
  exactValid_ = false;
  scaler_.invalidate();
}

PageCanvas::Changes PageCanvas::update(const host::Framebuffer& fb, int width, int height) {
  Changes changes;
  updateExact(fb, changes);
  updatePicture(fb, width, height, changes);
  return changes;
}

void PageCanvas::updateExact(const host::Framebuffer& fb, Changes& changes) {
  constexpr auto kWidth = static_cast<std::size_t>(host::Framebuffer::kWidth);
  int first = 0, last = fb.height - 1;
  if (exactValid_ && fb.height == exactHeight_ && fb.background == exactBackground_) {
    first = fb.height;
    last = -1;
    for (int y = 0; y < fb.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * kWidth;
      if (std::memcmp(&fb.pixels[at], &exactPixels_[at], kWidth) != 0) {
        first = std::min(first, y);
        last = y;
      }
    }
    if (last < 0) return;
  }
  exact_.resize(kWidth * host::Framebuffer::kMaxHeight);
  std::array<std::uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = canvasPixel(host::kEgaPalette[i]);
  palette[0] = canvasPixel(host::kEgaPalette[fb.background & 15]);
  for (int y = first; y <= last; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * kWidth;
    for (std::size_t x = 0; x < kWidth; ++x) exact_[at + x] = palette[fb.pixels[at + x] & 15];
  }
  exactValid_ = true;
  exactHeight_ = fb.height;
  exactBackground_ = fb.background;
  exactPixels_.assign(fb.pixels.begin(), fb.pixels.begin() + static_cast<std::ptrdiff_t>(fb.height * kWidth));
  changes.exactFirst = first;
  changes.exactCount = last - first + 1;
}

void PageCanvas::updatePicture(const host::Framebuffer& fb, int width, int height, Changes& changes) {
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if (width == 0 || height == 0) {
    width_ = height_ = 0;
    return;
  }
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    sourceHeight_ = 0;
    picture_.reset(new std::uint32_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
  }
  // A mode change keeps the target: the scaler then renders only the rows that look different.
  if (fb.height != sourceHeight_) {
    sourceHeight_ = fb.height;
    scaler_.configure(width_, height_, sourceHeight_);
    scaler_.setRgbaBytes(true);
  }
  changes.picture = scaler_.update(fb, picture_.get(), width_);
}

}  // namespace poplab::platform
