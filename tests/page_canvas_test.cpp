#include <gtest/gtest.h>

#include "platform/SharpScaler.h"
#include "platform/web/ExactPicture.h"
#include "platform/web/PageCanvas.h"

using namespace poplab::platform;
using namespace poplab::host;

namespace {

Framebuffer stripes(int height) {
  Framebuffer fb;
  fb.height = height;
  fb.background = 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] =
          static_cast<std::uint8_t>((x / 3 + y) % 16);
  return fb;
}

// The RGBA bytes of pixel i of a canvas picture.
std::uint32_t rgbAt(const std::uint8_t* rgba, std::size_t i) {
  EXPECT_EQ(rgba[i * 4 + 3], 255);
  return static_cast<std::uint32_t>(rgba[i * 4]) << 16 | static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 |
         rgba[i * 4 + 2];
}

// The exact picture against the framebuffer, pixel for pixel.
void expectExact(const Framebuffer& fb) {
  const std::vector<std::uint8_t> rgba = exactRgba(fb);
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(Framebuffer::kWidth) * fb.height * 4);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      ASSERT_EQ(rgbAt(rgba.data(), static_cast<std::size_t>(y) * Framebuffer::kWidth + x), fb.rgb(x, y))
          << x << "," << y;
}

// The scaled picture against the framebuffer, as the scaler renders it whole.
void expectShows(const PageCanvas& canvas, const Framebuffer& fb) {
  const int w = canvas.pictureWidth(), h = canvas.pictureHeight();
  SharpScaler scaler;
  scaler.configure(w, h, fb.height);
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h);
  scaler.render(fb, whole.data(), w, 0, h);
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(rgbAt(canvas.pictureRgba(), i), whole[i]) << i;
}

int rowsIn(const std::vector<RowBand>& bands) {
  int n = 0;
  for (const RowBand& b : bands) n += b.to - b.from;
  return n;
}

}  // namespace

TEST(PageCanvas, TheExactPictureIsTheFramebufferInItsPaletteAndBackground) {
  Framebuffer fb = stripes(350);
  expectExact(fb);
  fb.background = 1;
  expectExact(fb);
  expectExact(stripes(200));
}

TEST(PageCanvas, DrawsThePictureWholeFirstThenOnlyWhatChanged) {
  Framebuffer fb = stripes(350);
  PageCanvas canvas;
  auto c = canvas.update(fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  expectShows(canvas, fb);

  // Nothing new: nothing to draw.
  EXPECT_FALSE(canvas.update(fb, 1000, 750).any());

  // One pixel on row 100: that row, and the few scaled rows it shows in.
  fb.pixels[100 * Framebuffer::kWidth + 5] = 15;
  c = canvas.update(fb, 1000, 750);
  ASSERT_FALSE(c.picture.empty());
  EXPECT_GE(c.picture.front().from, 212);
  EXPECT_LE(c.picture.back().to, 218);
  expectShows(canvas, fb);

  // A new background colour changes every pixel of index 0.
  fb.background = 1;
  c = canvas.update(fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  expectShows(canvas, fb);
}

TEST(PageCanvas, ANewSizeOrAClearedCanvasIsDrawnWhole) {
  const Framebuffer fb = stripes(350);
  PageCanvas canvas;
  canvas.update(fb, 800, 600);
  auto c = canvas.update(fb, 1536, 1152);
  EXPECT_EQ(rowsIn(c.picture), 1152);
  expectShows(canvas, fb);
  canvas.invalidate();
  c = canvas.update(fb, 1536, 1152);
  EXPECT_EQ(rowsIn(c.picture), 1152);
  // No canvas to draw on (hidden, or not laid out yet).
  c = canvas.update(stripes(200), 0, 0);
  EXPECT_TRUE(c.picture.empty());
}

TEST(PageCanvas, AModeChangeRedrawsOnlyTheRowsThatLookDifferent) {
  Framebuffer work;
  work.height = 350;
  Framebuffer title;
  title.height = 200;
  // Both all background, except one line of the title screen.
  for (int x = 0; x < Framebuffer::kWidth; ++x) title.pixels[50 * Framebuffer::kWidth + x] = 15;
  PageCanvas canvas;
  canvas.update(work, 640, 480);
  const auto c = canvas.update(title, 640, 480);
  EXPECT_GT(rowsIn(c.picture), 0);
  EXPECT_LE(rowsIn(c.picture), 4);
  expectShows(canvas, title);
}

TEST(PageCanvas, SizesBeyondTheLimitAreDrawnAtTheLimit) {
  PageCanvas canvas;
  canvas.update(stripes(200), 100000, 3);
  EXPECT_EQ(canvas.pictureWidth(), PageCanvas::kMaxSide);
  EXPECT_EQ(canvas.pictureHeight(), 3);
  canvas.update(stripes(200), -5, 100);
  EXPECT_EQ(canvas.pictureWidth(), 0);
}
