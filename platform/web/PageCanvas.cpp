#include "platform/web/PageCanvas.h"

#include <algorithm>

namespace poplab::platform {

void PageCanvas::invalidate() { scaler_.invalidate(); }

PageCanvas::Changes PageCanvas::update(const host::Framebuffer& fb, int width, int height) {
  Changes changes;
  updatePicture(fb, width, height, changes);
  return changes;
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
