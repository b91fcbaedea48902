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

// What the browser's canvas holds: each update's fill, or the new columns of each band as it is
// put (its bytes are there only for the call).
struct ShownCanvas final : PageCanvas::BandSink {
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  const PageCanvas* canvas = nullptr;
  PageCanvas::Changes update(PageCanvas& c, const Framebuffer& fb, int width, int height) {
    canvas = &c;
    const auto changes = c.update(fb, width, height, *this);
    sized();
    if (changes.filled) std::fill(pixels.begin(), pixels.end(), changes.fill);
    return changes;
  }
  void put(const std::uint8_t* rows, const RowBand& b) override {
    sized();
    EXPECT_LE(b.to - b.from, PageCanvas::kBandRows);
    const int w = canvas->pictureWidth();
    for (int y = b.from; y < b.to; ++y)
      for (int x = b.left; x < b.right; ++x)
        pixels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
            rgbAt(rows, static_cast<std::size_t>(y - b.from) * w + static_cast<std::size_t>(x));
  }
  void sized() {
    pixels.resize(static_cast<std::size_t>(canvas->pictureWidth()) * canvas->pictureHeight(), 0xDEAD);
  }
};

// Where each band's bytes were.
struct Places final : PageCanvas::BandSink {
  std::vector<const std::uint8_t*> places;
  void put(const std::uint8_t* rows, const RowBand&) override { places.push_back(rows); }
};
// Where nothing is shown.
struct Nowhere final : PageCanvas::BandSink {
  void put(const std::uint8_t*, const RowBand&) override {}
} nowhere;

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
  auto c = shown.update(canvas, fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  expectShows(canvas, shown, fb);

  // Nothing new: nothing to draw.
  EXPECT_FALSE(canvas.update(fb, 1000, 750, nowhere).any());

  // One pixel on row 100: that row, and the few scaled rows it shows in.
  fb.pixels[100 * Framebuffer::kWidth + 5] = 15;
  c = shown.update(canvas, fb, 1000, 750);
  ASSERT_FALSE(c.picture.empty());
  EXPECT_GE(c.picture.front().from, 212);
  EXPECT_LE(c.picture.back().to, 218);
  expectShows(canvas, shown, fb);

  // Rows next to one another that change in other columns: each shows its own, and the rows
  // drawn before them in the same memory show nowhere.
  for (int x = 0; x < 40; ++x) fb.pixels[200 * Framebuffer::kWidth + x] = 14;
  for (int x = 400; x < 640; ++x) fb.pixels[201 * Framebuffer::kWidth + x] = 14;
  for (int x = 300; x < 320; ++x) fb.pixels[202 * Framebuffer::kWidth + x] = 14;
  c = shown.update(canvas, fb, 1000, 750);
  expectShows(canvas, shown, fb);

  // A new background colour changes every pixel of index 0.
  fb.background = 1;
  c = shown.update(canvas, fb, 1000, 750);
  EXPECT_EQ(rowsIn(c.picture), 750);
  expectShows(canvas, shown, fb);
}

// A whole picture comes top to bottom in bands of at most kBandRows rows, each drawn into the
// same memory: no picture of the canvas's size is ever written (4096 x 3072 at most).
TEST(PageCanvas, AWholePictureComesInBandsDrawnInTheSameMemory) {
  for (const int height : {100, PageCanvas::kBandRows, 750, PageCanvas::kMaxSide}) {
    PageCanvas canvas;
    Places sink;
    const auto c = canvas.update(stripes(350), 1000, height, sink);
    const auto& places = sink.places;
    ASSERT_FALSE(c.picture.empty()) << height;
    EXPECT_EQ(c.picture.size(),
              static_cast<std::size_t>((height + PageCanvas::kBandRows - 1) / PageCanvas::kBandRows));
    int next = 0;
    for (const RowBand& b : c.picture) {
      EXPECT_EQ(b.from, next) << height;
      EXPECT_EQ(b.left, 0);
      EXPECT_EQ(b.right, 1000);
      next = b.to;
    }
    EXPECT_EQ(next, height);
    EXPECT_EQ(std::count(places.begin(), places.end(), places.front()), static_cast<long>(places.size()))
        << height;
  }
}

TEST(PageCanvas, ANewSizeOrAClearedCanvasIsDrawnWhole) {
  const Framebuffer fb = stripes(350);
  PageCanvas canvas;
  canvas.update(fb, 800, 600, nowhere);
  ShownCanvas shown;
  auto c = shown.update(canvas, fb, 1536, 1152);
  EXPECT_EQ(rowsIn(c.picture), 1152);
  expectShows(canvas, shown, fb);
  canvas.invalidate();
  c = canvas.update(fb, 1536, 1152, nowhere);
  EXPECT_EQ(rowsIn(c.picture), 1152);
  // No canvas to draw on (hidden, or not laid out yet).
  c = canvas.update(stripes(200), 0, 0, nowhere);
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
  shown.update(canvas, work, 640, 480);
  const auto c = shown.update(canvas, title, 640, 480);
  EXPECT_FALSE(c.filled);
  EXPECT_GT(rowsIn(c.picture), 0);
  EXPECT_LE(rowsIn(c.picture), 4);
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
  auto c = shown.update(canvas, fb, 1152, 864);
  ASSERT_TRUE(c.filled);
  EXPECT_EQ(c.fill, kEgaPalette[1]);
  EXPECT_TRUE(c.picture.empty());
  expectShows(canvas, shown, fb);
  EXPECT_FALSE(canvas.update(fb, 1152, 864, nowhere).any());

  for (int x = 100; x < 300; ++x) fb.pixels[200 * Framebuffer::kWidth + x] = 14;
  c = shown.update(canvas, fb, 1152, 864);
  EXPECT_FALSE(c.filled);
  EXPECT_GT(rowsIn(c.picture), 0);
  EXPECT_LE(rowsIn(c.picture), 4);
  expectShows(canvas, shown, fb);

  // Cleared again, in another colour of the palette: every pixel of index 7.
  fb.pixels.fill(7);
  c = shown.update(canvas, fb, 1152, 864);
  ASSERT_TRUE(c.filled);
  EXPECT_EQ(c.fill, kEgaPalette[7]);
  expectShows(canvas, shown, fb);
  // A new size, or a canvas the browser cleared, is filled again.
  canvas.invalidate();
  EXPECT_TRUE(canvas.update(fb, 1152, 864, nowhere).filled);
  EXPECT_TRUE(canvas.update(fb, 1000, 750, nowhere).filled);
}

TEST(PageCanvas, SizesBeyondTheLimitAreDrawnAtTheLimit) {
  PageCanvas canvas;
  canvas.update(stripes(200), 100000, 3, nowhere);
  EXPECT_EQ(canvas.pictureWidth(), PageCanvas::kMaxSide);
  EXPECT_EQ(canvas.pictureHeight(), 3);
  canvas.update(stripes(200), -5, 100, nowhere);
  EXPECT_EQ(canvas.pictureWidth(), 0);
}
