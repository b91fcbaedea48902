#include <gtest/gtest.h>

#include <algorithm>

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

// What the browser's canvas holds: each update's fill, or its bands' columns copied from the picture.
struct ShownCanvas {
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  void apply(const PageCanvas& canvas, const PageCanvas::Changes& c) {
    const int w = canvas.pictureWidth();
    pixels.resize(static_cast<std::size_t>(w) * canvas.pictureHeight(), 0xDEAD);
    if (c.filled) std::fill(pixels.begin(), pixels.end(), c.fill);
    for (const RowBand& b : c.picture)
      for (int y = b.from; y < b.to; ++y)
        for (int x = b.left; x < b.right; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
          pixels[i] = rgbAt(canvas.pictureRgba(), i);
        }
  }
};

// The canvas against the framebuffer, as the scaler renders it whole.
void expectShows(const PageCanvas& canvas, const ShownCanvas& shown, const Framebuffer& fb) {
  const int w = canvas.pictureWidth(), h = canvas.pictureHeight();
  SharpScaler scaler;
  scaler.configure(w, h, fb.height);
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h);
  scaler.render(fb, whole.data(), w, 0, h);
  ASSERT_EQ(shown.pixels.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(shown.pixels[i], whole[i]) << i;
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
  ShownCanvas shown;
  auto c = canvas.update(fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);

  // Nothing new: nothing to draw.
  EXPECT_FALSE(canvas.update(fb, 1000, 750).any());

  // One pixel on row 100: that row, and the few scaled rows it shows in.
  fb.pixels[100 * Framebuffer::kWidth + 5] = 15;
  c = canvas.update(fb, 1000, 750);
  ASSERT_FALSE(c.picture.empty());
  EXPECT_GE(c.picture.front().from, 212);
  EXPECT_LE(c.picture.back().to, 218);
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);

  // A new background colour changes every pixel of index 0.
  fb.background = 1;
  c = canvas.update(fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);
}

TEST(PageCanvas, ANewSizeOrAClearedCanvasIsDrawnWhole) {
  const Framebuffer fb = stripes(350);
  PageCanvas canvas;
  canvas.update(fb, 800, 600);
  auto c = canvas.update(fb, 1536, 1152);
  EXPECT_EQ(rowsIn(c.picture), 1152);
  ShownCanvas shown;
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);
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
  ShownCanvas shown;
  shown.apply(canvas, canvas.update(work, 640, 480));
  const auto c = canvas.update(title, 640, 480);
  EXPECT_FALSE(c.filled);
  EXPECT_GT(rowsIn(c.picture), 0);
  EXPECT_LE(rowsIn(c.picture), 4);
  shown.apply(canvas, c);
  expectShows(canvas, shown, title);
}

// A cleared screen (a program's first, or a mode change's) is one colour: filled, neither scaled
// nor copied, and once; what is drawn on it next sends only its rows.
TEST(PageCanvas, AClearedScreenIsFilledOnceAndWhatIsDrawnOnItSendsItsRows) {
  Framebuffer fb;
  fb.height = 350;
  fb.background = 1;
  PageCanvas canvas;
  ShownCanvas shown;
  auto c = canvas.update(fb, 1152, 864);
  ASSERT_TRUE(c.filled);
  EXPECT_EQ(c.fill, kEgaPalette[1]);
  EXPECT_TRUE(c.picture.empty());
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);
  EXPECT_FALSE(canvas.update(fb, 1152, 864).any());

  for (int x = 100; x < 300; ++x) fb.pixels[200 * Framebuffer::kWidth + x] = 14;
  c = canvas.update(fb, 1152, 864);
  EXPECT_FALSE(c.filled);
  EXPECT_GT(rowsIn(c.picture), 0);
  EXPECT_LE(rowsIn(c.picture), 4);
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);

  // Cleared again, in another colour of the palette: every pixel of index 7.
  fb.pixels.fill(7);
  c = canvas.update(fb, 1152, 864);
  ASSERT_TRUE(c.filled);
  EXPECT_EQ(c.fill, kEgaPalette[7]);
  shown.apply(canvas, c);
  expectShows(canvas, shown, fb);
  // A new size, or a canvas the browser cleared, is filled again.
  canvas.invalidate();
  EXPECT_TRUE(canvas.update(fb, 1152, 864).filled);
  EXPECT_TRUE(canvas.update(fb, 1000, 750).filled);
}

TEST(PageCanvas, SizesBeyondTheLimitAreDrawnAtTheLimit) {
  PageCanvas canvas;
  canvas.update(stripes(200), 100000, 3);
  EXPECT_EQ(canvas.pictureWidth(), PageCanvas::kMaxSide);
  EXPECT_EQ(canvas.pictureHeight(), 3);
  canvas.update(stripes(200), -5, 100);
  EXPECT_EQ(canvas.pictureWidth(), 0);
}
