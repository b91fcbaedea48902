// Sharp bilinear scaling of the framebuffer to a window: as if each pixel were first repeated
// an integer number of times (at least the scale), then the result scaled smoothly to the
// target. Edges stay crisp and every source row keeps the same height, give or take one blended
// row. The desktop window and the page show their pictures through it, and the README's
// pictures are made so.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/Framebuffer.h"

namespace poplab::platform {

// A band of target rows, [from, to); what changed in it lies within columns [left, right) (the
// whole width unless update() knew better).
struct RowBand {
  int from = 0, to = 0;
  int left = 0, right = 0;
};

class SharpScaler {
 public:
  // Target size in pixels for a source of kWidth x sourceHeight. A new source height alone (a
  // mode change) keeps what update() knows of the target; a new target size forgets it.
  void configure(int targetWidth, int targetHeight, int sourceHeight);
  int targetWidth() const { return static_cast<int>(columns_.size()); }
  int targetHeight() const { return static_cast<int>(rows_.size()); }

  // Target pixels as 0x00RRGGBB (the default), or as the bytes R, G, B, 255 in memory: a
  // canvas's RGBA on a little-endian machine.
  void setRgbaBytes(bool rgba);

  // Writes target rows [from, to), `pitch` pixels apart, from the framebuffer.
  void render(const host::Framebuffer& fb, std::uint32_t* target, int pitch, int from, int to);

  // Brings a target that holds the picture of the last update() up to date with the framebuffer:
  // renders only the target rows that now show other pixels (also across a mode change, where a
  // plain row of the one mode can stand where a plain row of the other stood), and returns them.
  std::vector<RowBand> update(const host::Framebuffer& fb, std::uint32_t* target, int pitch);
  // Where update() writes, for a target that is not one block of rows: the pixels of target row
  // y, of which it is about to write columns [left, right). Rows come in order, top to bottom,
  // and are written only, never read back.
  class RowTarget {
   public:
    virtual std::uint32_t* row(int y, int left, int right) = 0;

   protected:
    ~RowTarget() = default;
  };
  std::vector<RowBand> update(const host::Framebuffer& fb, RowTarget& target);
  // Whether update() may trust the framebuffer's row stamps: given the same framebuffer as last
  // time, it then compares only the rows stamped since (the others are as they were). For a
  // framebuffer that the console draws in, which stamps every row it touches.
  void followRowStamps(bool follow) { followStamps_ = follow; }
  // The target no longer holds the last picture: the next update() renders it whole.
  void invalidate() { lastValid_ = false; }
  // The target was made to show the framebuffer by other means (a picture of one colour,
  // filled): the next update() renders only what changed from it, each such target row whole,
  // as the target's own copy of it was never drawn.
  void drawnElsewhere(const host::Framebuffer& fb);

 private:
  struct Tap {
    int a = 0, b = 0;  // the two source pixels
    int weight = 0;    // of b, 0-256
  };
  static std::vector<Tap> axis(int targetSize, int sourceSize);
  // Source row y scaled across to target columns [from, to) at least, kept for the next target
  // rows; indexed by target column.
  const std::uint32_t* scaledRow(const host::Framebuffer& fb, int y, int from, int to);
  // Where source row y differs from the last picture's: source columns [left, right), empty
  // when the same. Asked once per row per update.
  struct Change {
    int left = -1, right = -1;  // unknown yet
  };
  const Change& changeOf(int y);
  // The target columns that show source columns [left, right).
  std::pair<int, int> targetColumns(int left, int right) const;
  void preparePalette(std::uint8_t background);
  // The rows this picture was made from, for the next update() to compare with.
  void keepRows();

  std::vector<Tap> columns_, rows_;
  // Per source row, the target rows [first, end) that show it (none: both 0).
  std::vector<int> firstShowing_, endShowing_;
  // Across a row: per target column its two source columns and which blend table mixes them
  // (0: none, the first pixel as it is).
  std::vector<std::uint16_t> columnA_, columnB_;
  std::vector<std::uint8_t> columnBlend_;
  std::vector<int> blendWeights_;  // weight of each blend table, [0] unused
  // Per blend table and pair of palette indices (16 x 16) the mixed colour, for the palette
  // with background `tableBackground_`.
  std::vector<std::uint32_t> blendTables_;
  int tableBackground_ = -1;
  bool rgbaBytes_ = false;
  std::array<std::uint32_t, 16> palette_{};
  // What the target shows since the last update(): the source pixels, the palette and the rows
  // each target row was made from.
  bool lastValid_ = false;
  std::uint8_t lastBackground_ = 0;
  std::vector<std::uint8_t> lastPixels_;
  std::vector<Tap> lastRows_;
  bool rowsChanged_ = false;  // rows_ configured anew since lastRows_ was kept
  bool followStamps_ = false;
  const host::Framebuffer* lastFramebuffer_ = nullptr;
  std::uint64_t lastStamp_ = 0;
  std::vector<std::uint32_t> rowCache_[2];
  int cachedRow_[2] = {-1, -1};
  int cachedFrom_[2] = {0, 0}, cachedTo_[2] = {0, 0};
  // This update's framebuffer and what is known of its rows' changes.
  const std::uint8_t* nowPixels_ = nullptr;
  const std::uint64_t* nowStamps_ = nullptr;  // when trusted: rows stamped after lastStamp_ may differ
  std::vector<Change> changes_;
  // Target rows shown by other means since drawnElsewhere() and not rendered since.
  std::vector<char> notInTarget_;
  int lastSlot_ = -1;
};

}  // namespace poplab::platform
