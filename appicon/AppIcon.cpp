/*
 * Paints a fixed 480x350 scene on a headless console, then shrinks it to a square of any requested
 * size. The scene is redrawn on every call, and its coordinates don't depend on the size, so only
 * the sampling loop scales. Colour comes from the framebuffer, while alpha is computed from the
 * pixel's position alone.
 */
#include "appicon/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "console/Console.h"
#include "platform/headless/HeadlessHost.h"

namespace poplab::appicon {

namespace {

// A 480x350 work-mode region shows square on the 4:3 screen.
constexpr int kRegionW = 480, kRegionH = 350;

void draw(console::Console& con) {
  auto& s = con.screen;
  auto pt = [](int x, int y) {
    return console::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
  };
  s.setColor(15, 7);
  s.fillBox(pt(0, 0), pt(kRegionW - 1, kRegionH - 1), 7);
  // Axes with arrowheads, drawn thick enough to stay at small sizes.
  for (int d = 0; d < 10; ++d) {
    s.drawLine(pt(60 + d, 30), pt(60 + d, 300), 15);
    s.drawLine(pt(60, 291 + d), pt(440, 291 + d), 15);
  }
  for (int d = 0; d < 30; ++d) {
    // Rows widen downwards from the tip at (65, 30); the next line's columns shorten rightwards to
    // a tip at (469, 296).
    s.drawLine(pt(65 - d, 30 + d), pt(65 + d, 30 + d), 15);
    s.drawLine(pt(440 + d, 266 + d), pt(440 + d, 326 - d), 15);
  }
  // The growth curve: slow, steep, then levelling off.
  const int base[] = {30, 36, 60, 130, 200, 250, 260, 260};
  for (int i = 0; i < 8; ++i) {
    // Screen y grows downwards, so heights are subtracted: 30 gives 280 - 26 = 254, and 260 gives
    // 50.
    const int x = 110 + 44 * i, y = 280 - base[i] * 230 / 260;
    s.drawCircle(pt(x, y), 22.0f, 1);
    // The outline must already be closed in colour 1, which stops the fill.
    s.floodFill(pt(x, y), 1, 1);
  }
}

}  // namespace

std::vector<std::uint32_t> drawAppIcon(int size) {
  platform::HeadlessHost host;
  console::Console con(host, "ICON");
  draw(con);
  const auto& fb = con.screen.framebuffer();
  // Each icon pixel is the average of the region's pixels under it; the corners are rounded off.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size);
  const double radius = size * 0.12;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // At size 64, column 0 covers x 0 to 6. Above 480 the range could be empty, so the max keeps
      // one source pixel and n above zero.
      const int x0 = x * kRegionW / size, x1 = std::max(x0 + 1, (x + 1) * kRegionW / size);
      const int y0 = y * kRegionH / size, y1 = std::max(y0 + 1, (y + 1) * kRegionH / size);
      double r = 0, g = 0, b = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const std::uint32_t c = fb.rgb(xx, yy);
          r += c >> 16 & 0xFF;
          g += c >> 8 & 0xFF;
          b += c & 0xFF;
        }
      const double n = (x1 - x0) * (y1 - y0);
      const double cx = std::clamp(x + 0.5, radius, size - radius),
                   cy = std::clamp(y + 0.5, radius, size - radius);
      // Distance past the corner arc; away from the corners the clamp changes nothing and this is
      // -radius. At size 64, pixel (0, 0) gives about 2.5, so alpha 0.
      const double outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
      const double alpha = std::clamp(0.5 - outside, 0.0, 1.0);
      // Colour is not multiplied by alpha.
      out[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint32_t>(std::lround(alpha * 255))
                                                        << 24 |
                                                    static_cast<std::uint32_t>(std::lround(r / n)) << 16 |
                                                    static_cast<std::uint32_t>(std::lround(g / n)) << 8 |
                                                    static_cast<std::uint32_t>(std::lround(b / n));
    }
  }
  return out;
}

}  // namespace poplab::appicon
