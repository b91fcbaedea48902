// The 16-colour picture a host shows: palette indices, one byte a pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace poplab::host {

// RGB of the 16 standard EGA colours.
inline constexpr std::array<std::uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Framebuffer {
  static constexpr int kWidth = 640;
  static constexpr int kMaxHeight = 350;

  int height = kMaxHeight;      // 200 in title mode, 350 in work mode
  std::uint8_t background = 0;  // palette index that pixels of index 0 show
  std::array<std::uint8_t, kWidth * kMaxHeight> pixels{};

  std::uint8_t index(int x, int y) const { return pixels[y * kWidth + x]; }
  // The palette index a pixel shows on the screen.
  std::uint8_t shown(int x, int y) const {
    const std::uint8_t i = index(x, y);
    return i == 0 ? background : i;
  }
  std::uint32_t rgb(int x, int y) const { return kEgaPalette[shown(x, y)]; }

  // Which rows were drawn in lately, for a host that shows only what changed: a drawing stamps
  // the rows it touched with the next `stamp`. A host that remembers the stamp of the picture it
  // showed need look at no row stamped at or before it. A picture made otherwise (by hand, in
  // a test) leaves the stamps alone and is compared whole.
  std::uint64_t stamp = 0;
  std::array<std::uint64_t, kMaxHeight> rowStamps{};

  // Rows [top, bottom] (clipped) are drawn in.
  void stampRows(int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, kMaxHeight - 1);
    ++stamp;
    for (int y = top; y <= bottom; ++y) rowStamps[static_cast<std::size_t>(y)] = stamp;
  }
};

}  // namespace poplab::host
