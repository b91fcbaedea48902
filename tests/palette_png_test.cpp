// The page's screenshot file, put together without libpng: read back with libpng it is the
// desktop's file, pixel for pixel and in its pixel shape.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "platform/Png.h"
#include "platform/web/PalettePng.h"
#include "platform/web/ScreenshotRequests.h"

using namespace poplab::platform;
using namespace poplab::host;

namespace {

constexpr std::time_t kWhen = 1798000000;  // 23.12.2026

Framebuffer screen(int height) {
  Framebuffer fb;
  fb.height = height;
  fb.background = 7;
  for (int i = 0; i < Framebuffer::kWidth * height; ++i)
    fb.pixels[static_cast<std::size_t>(i)] = (i * 7 / 13) % 16;
  return fb;
}

std::string compressed(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            data.size(), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

TEST(PalettePng, ReadsBackAsTheDesktopsFile) {
  const std::string path = testing::TempDir() + "/palette_png_test.png";
  const std::string desktopPath = testing::TempDir() + "/palette_png_desktop.png";
  for (const int height : {200, 350}) {
    const Framebuffer fb = screen(height);
    const std::string scanlines = pngScanlines(fb);
    ASSERT_EQ(scanlines.size(), static_cast<std::size_t>(height) * 641);
    ASSERT_TRUE(writePng(fb, desktopPath));
    RgbImage desktop;
    ASSERT_TRUE(readPng(desktopPath, desktop));
    for (const bool stored : {false, true}) {
      const std::string file = palettePng(height, stored ? storedZlib(scanlines) : compressed(scanlines));
      std::ofstream(path, std::ios::binary) << file;
      RgbImage image;
      std::string error;
      ASSERT_TRUE(readPng(path, image, &error)) << error;
      EXPECT_EQ(image.width, 640);
      EXPECT_EQ(image.height, height);
      EXPECT_TRUE(image.pixels == desktop.pixels) << height << (stored ? " stored" : "");
      EXPECT_EQ(image.physX, desktop.physX);
      EXPECT_EQ(image.physY, desktop.physY);
    }
  }
  std::remove(path.c_str());
  std::remove(desktopPath.c_str());
}

// Two requests in flight across a mode change (a second Ctrl+F5 after the title gave way to
// the memo): each file is the picture of its own moment, finished in either order.
TEST(ScreenshotRequests, EachRequestKeepsItsOwnPicture) {
  const std::string path = testing::TempDir() + "/screenshot_requests_test.png";
  for (const bool firstFinishesFirst : {true, false}) {
    ScreenshotRequests requests;
    Framebuffer shown = screen(200);
    const Framebuffer title = shown;
    const int first = requests.begin(shown, "fleapop", kWhen);
    shown = screen(350);
    shown.pixels[0] = 15;
    const int second = requests.begin(shown, "fleapop", kWhen + 1);
    ASSERT_NE(first, 0);
    ASSERT_NE(first, second);
    // Each named after its own moment.
    EXPECT_NE(requests.name(first, 1), requests.name(second, 1));
    EXPECT_EQ(requests.name(first, 2).substr(0, 15), "poplab-fleapop-");
    auto finish = [&](int id, const Framebuffer& expected, bool stored) {
      const std::string zlib = compressed(requests.scanlines(id));
      if (!stored) std::copy(zlib.begin(), zlib.end(), requests.room(id, zlib.size()));
      ASSERT_GT(requests.finish(id, !stored, zlib.size()), 0u);
      std::ofstream(path, std::ios::binary) << requests.file(id);
      RgbImage image;
      ASSERT_TRUE(readPng(path, image));
      EXPECT_EQ(image.height, expected.height);
      EXPECT_TRUE(image.pixels == toRgb(expected).pixels) << expected.height;
      requests.release(id);
    };
    if (firstFinishesFirst) {
      finish(first, title, false);
      finish(second, shown, true);
    } else {
      finish(second, shown, false);
      finish(first, title, true);
    }
    EXPECT_EQ(requests.inFlight(), 0u);
    // A request that is over, or never was, gives nothing.
    EXPECT_EQ(requests.finish(first, false, 0), 0u);
    EXPECT_EQ(requests.room(12345, 10), nullptr);
    EXPECT_TRUE(requests.file(second).empty());
    EXPECT_TRUE(requests.name(first, 1).empty());
  }
  std::remove(path.c_str());
}

}  // namespace
