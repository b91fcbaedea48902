#include <gtest/gtest.h>

#include <set>

#include "platform/SharpScaler.h"

using namespace poplab::platform;

namespace {

// A framebuffer of stripes: every source column and row distinguishable.
Framebuffer checkerboard(int height) {
  Framebuffer fb;
  fb.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = ((x + y) & 1) ? 15 : 1;
  return fb;
}

TEST(SharpScaler, WholeMultiplesRepeatPixelsExactly) {
  const Framebuffer fb = checkerboard(200);
  SharpScaler s;
  s.configure(1280, 600, 200);
  std::vector<std::uint32_t> out(1280 * 600);
  s.render(fb, out.data(), 1280, 0, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1280; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y) * 1280 + x], fb.rgb(x / 2, y / 3)) << x << "," << y;
}

// Stripes one source pixel wide, blue and white: along the scaled axis every source pixel must
// be the nearer colour of one to three target pixels in a row, and only pixels at a boundary
// between two source pixels may be blends: at most one per boundary.
void expectEvenCrispStripes(const std::vector<std::uint32_t>& line, int sourceCount) {
  int runs = 0, runLength = 0, blended = 0;
  bool lastWhite = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::uint32_t c = line[i];
    blended += c != 0x0000AA && c != 0xFFFFFF;
    const bool white = (c >> 16) > 0x7F;
    if (i == 0 || white != lastWhite) {
      ++runs;
      runLength = 0;
    }
    lastWhite = white;
    ASSERT_LE(++runLength, 3) << i;
  }
  EXPECT_EQ(runs, sourceCount);
  EXPECT_LE(blended, sourceCount - 1);
}

TEST(SharpScaler, OtherSizesStayCrispWithEvenRowsAndColumns) {
  // 640x350 shown at 4:3 in a 1000x750 picture.
  Framebuffer rows, columns;
  rows.height = columns.height = 350;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      rows.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = (y & 1) ? 15 : 1;
      columns.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = (x & 1) ? 15 : 1;
    }
  SharpScaler s;
  s.configure(1000, 750, 350);
  std::vector<std::uint32_t> out(1000 * 750);
  s.render(rows, out.data(), 1000, 0, 750);
  std::vector<std::uint32_t> column(750);
  for (int y = 0; y < 750; ++y)
    column[static_cast<std::size_t>(y)] = out[static_cast<std::size_t>(y) * 1000 + 500];
  expectEvenCrispStripes(column, 350);
  s.render(columns, out.data(), 1000, 0, 750);
  expectEvenCrispStripes(std::vector<std::uint32_t>(out.begin() + 300 * 1000, out.begin() + 301 * 1000), 640);
  int from = 0, to = 0;
  s.targetRowsFor(100, 100, from, to);
  EXPECT_GE(to - from, 2);
  EXPECT_LE(to - from, 4);
  EXPECT_NEAR(from, 100 * 750 / 350, 2);
}

TEST(SharpScaler, ChangedRowsRenderOnlyTheirBand) {
  Framebuffer fb = checkerboard(350);
  SharpScaler s;
  s.configure(800, 600, 350);
  std::vector<std::uint32_t> out(800 * 600, 0x123456);
  int from = 0, to = 0;
  s.targetRowsFor(0, 349, from, to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 600);
  s.targetRowsFor(349, 349, from, to);
  EXPECT_EQ(to, 600);
  s.render(fb, out.data(), 800, from, to);
  EXPECT_EQ(out[0], 0x123456u);  // untouched above the band
  EXPECT_NE(out[599 * 800], 0x123456u);
}

}  // namespace
