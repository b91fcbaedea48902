// The page's picture of the framebuffer, as RGBA for its canvas: scaled by the sharp bilinear
// scaler to the visible canvas's size in device pixels, so that no browser's own scaling is
// relied on. Each update names only the rows that now show something else, and their columns
// that do, and hands them over a band of rows at a time as they are drawn.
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
    std::vector<RowBand> picture;  // bands of the scaled picture, as they were put
    // Or the whole picture one colour, 0x00RRGGBB, for the canvas to fill: a cleared screen,
    // which then costs no scaling and no copy.
    bool filled = false;
    std::uint32_t fill = 0;
    bool any() const { return filled || !picture.empty(); }
  };

  // Takes one band of the picture as soon as it is drawn: its rows (band.to - band.from of them,
  // pictureWidth() pixels apart, the band's first row first) as RGBA bytes, of which columns
  // [band.left, band.right) are new, in every row alike. The bytes are only there for the call.
  class BandSink {
   public:
    virtual void put(const std::uint8_t* rows, const RowBand& band) = 0;

   protected:
    ~BandSink() = default;
  };

  // Brings the picture up to date with `fb` at `width` x `height` device pixels (none while
  // either is 0), putting what changed. A new size redraws it whole, as the canvas is then blank;
  // so does invalidate().
  Changes update(const host::Framebuffer& fb, int width, int height, BandSink& sink);
  void invalidate();

  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }

  // The largest side drawn (the page makes no larger canvas: 4096 x 3072 is within every
  // browser's canvas limits).
  static constexpr int kMaxSide = 4096;
  // The most rows of a band. The bands are drawn one after the other into the same memory, not
  // into a picture of the canvas's size: memory written for the first time costs more than the
  // drawing itself (the system maps in each page), and a whole picture of it is new at the first
  // picture of every program the page starts.
  static constexpr int kBandRows = 128;

 private:
  void updatePicture(const host::Framebuffer& fb, int width, int height, Changes& changes);

  // Rows as the scaler draws them, gathered into bands and put.
  class Bands final : public SharpScaler::RowTarget {
   public:
    void resize(int width, int height);
    void begin(BandSink& sink, std::vector<RowBand>& bands);
    std::uint32_t* row(int y, int left, int right) override;
    // Puts the band drawn so far.
    void end();

   private:
    // Pixels as the canvas takes them: bytes R, G, B, A in memory.
    std::unique_ptr<std::uint32_t[]> rows_;
    int width_ = 0, capacity_ = 0;
    RowBand band_;  // being drawn: none while from == to
    BandSink* sink_ = nullptr;
    std::vector<RowBand>* bands_ = nullptr;
  };

  Bands bands_;
  SharpScaler scaler_;
  int width_ = 0, height_ = 0, sourceHeight_ = 0;
  // The colour the whole canvas was last filled with, while it shows nothing else; -1 otherwise.
  std::int64_t filledWith_ = -1;
};

}  // namespace poplab::platform
