#include "platform/web/PageCanvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace poplab::platform {

namespace {

// The one colour every pixel of `fb` shows, if it is one.
bool oneColour(const host::Framebuffer& fb, std::uint32_t& rgb) {
  const std::size_t count = static_cast<std::size_t>(fb.height) * host::Framebuffer::kWidth;
  const std::uint8_t* p = fb.pixels.data();
  const std::uint8_t first = p[0];
  // Eight pixels at a time: a byte at a time is most of a blank frame's cost in WebAssembly.
  std::uint64_t all = 0;
  std::memset(&all, first, sizeof all);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p + i, 8);
    if (eight != all) return false;
  }
  for (; i < count; ++i)
    if (p[i] != first) return false;
  rgb = fb.rgb(0, 0);
  return true;
}

}  // namespace

void PageCanvas::Bands::resize(int width, int height) {
  width_ = width;
  capacity_ = std::min(height, kBandRows);
  rows_.reset(new std::uint32_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(capacity_)]);
}

void PageCanvas::Bands::begin(BandSink& sink, std::vector<RowBand>& bands) {
  sink_ = &sink;
  bands_ = &bands;
  band_ = {};
}

std::uint32_t* PageCanvas::Bands::row(int y, int left, int right) {
  // A band's rows are all new in the same columns: beyond its own, a row in this memory holds
  // another row's pixels.
  const int drawn = band_.to - band_.from;
  if (drawn > 0 && (y != band_.to || drawn == capacity_ || left != band_.left || right != band_.right)) end();
  if (band_.from == band_.to) band_ = {y, y, left, right};
  ++band_.to;
  return rows_.get() + static_cast<std::ptrdiff_t>(y - band_.from) * width_;
}

void PageCanvas::Bands::end() {
  if (band_.from == band_.to) return;
  sink_->put(reinterpret_cast<const std::uint8_t*>(rows_.get()), band_);
  bands_->push_back(band_);
  band_ = {};
}

void PageCanvas::invalidate() {
  scaler_.invalidate();
  filledWith_ = -1;
}

PageCanvas::Changes PageCanvas::update(const host::Framebuffer& fb, int width, int height, BandSink& sink) {
  Changes changes;
  bands_.begin(sink, changes.picture);
  updatePicture(fb, width, height, changes);
  bands_.end();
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
    filledWith_ = -1;
    bands_.resize(width, height);
  }
  // A mode change keeps the target: the scaler then renders only the rows that look different.
  if (fb.height != sourceHeight_) {
    sourceHeight_ = fb.height;
    scaler_.configure(width_, height_, sourceHeight_);
    scaler_.setRgbaBytes(true);
  }
  std::uint32_t rgb = 0;
  if (oneColour(fb, rgb)) {
    if (filledWith_ != static_cast<std::int64_t>(rgb)) {
      changes.filled = true;
      changes.fill = rgb;
      filledWith_ = rgb;
    }
    scaler_.drawnElsewhere(fb);
    return;
  }
  filledWith_ = -1;
  scaler_.update(fb, bands_);
}

}  // namespace poplab::platform
