// The page's screenshot file, put together without libpng: read back with libpng it is the
// desktop's file, pixel for pixel and in its pixel shape.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "platform/Png.h"
#include "platform/web/PalettePng.h"

using namespace poplab::platform;

namespace {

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

}  // namespace
