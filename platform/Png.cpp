/*
 * Writes and reads PNG files through libpng. The writers supply a function that fills one row at a
 * time, and perhaps extra chunks, to a common writeImage, which owns the libpng state and turns
 * its faults into false and an error text. Reading goes in two guarded steps, readHeader and then
 * readRows, with the buffers sized between them. libpng faults arrive by longjmp, so the order of
 * allocation and setjmp matters throughout.
 */
#include "platform/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace poplab::platform {

namespace {
// The result of fclose is lost here, which is why the writing path closes its file by hand.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

namespace {

// The one PNG writer: 8-bit rows of `bytesPerPixel` filled in turn by `fillRow`.
bool writeImage(std::FILE* file, int width, int height, int colorType, int bytesPerPixel,
                const std::function<void(png_structp, png_infop)>& extraChunks,
                const std::function<void(int y, png_byte* row)>& fillRow, std::string* error) {
  // With no error handlers given, libpng uses its own, which jump back to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    fail(error, "out of memory");
    return false;
  }
  // Made before the setjmp, so a jump back does not pass over its construction and it is freed by
  // the ordinary return.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel));
  if (setjmp(png_jmpbuf(png))) {
    // Taken first, since freeing the libpng state may change errno.
    const int saved = errno;
    png_destroy_write_struct(&png, &info);
    errno = saved;
    fail(error, std::string("cannot write: ") + std::strerror(saved));
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette and pixel shape must be set before png_write_info, which writes them ahead of the
  // image data.
  extraChunks(png, info);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fillRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last bytes may still sit in the stdio buffer, so a full disk may show up only at this
  // flush.
  if (std::fflush(file) != 0 || std::ferror(file)) {
    fail(error, std::string("cannot write: ") + std::strerror(errno));
    return false;
  }
  return true;
}

// Opens and closes the file around the writer above, and adds the path to its message, which that
// writer does not know.
bool writeImage(const std::string& path, int width, int height, int colorType, int bytesPerPixel,
                const std::function<void(png_structp, png_infop)>& extraChunks,
                const std::function<void(int y, png_byte* row)>& fillRow, std::string* error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    fail(error, "cannot create " + path + ": " + std::strerror(errno));
    return false;
  }
  if (!writeImage(file.get(), width, height, colorType, bytesPerPixel, extraChunks, fillRow, error)) {
    if (error) *error += " (" + path + ")";
    return false;
  }
  // release() gives up ownership first, so the file is not closed a second time, and a failure on
  // closing is still reported.
  if (std::fclose(file.release()) != 0) {
    fail(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

void paletteChunks(const host::Framebuffer& fb, png_structp png, png_infop info) {
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // The colours are 0xRRGGBB; the cast keeps the low eight bits after the shift.
    palette[i].red = static_cast<png_byte>(host::kEgaPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(host::kEgaPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(host::kEgaPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  // Pixels per unit, inversely as the pixel's width and height on a 4:3 screen.
  const bool work = fb.height == 350;
  // For 640 by 350 pixels on 4:3, a pixel's width is to its height as 4/640 to 3/350, or 35 to 48,
  // so 48 go across for 35 down. For 640 by 200 the same sum gives 5 to 12.
  png_set_pHYs(png, info, work ? 48 : 12, work ? 35 : 5, PNG_RESOLUTION_UNKNOWN);
}

// Target is a path or an open file, and its type picks the writeImage overload. A pixel is one
// byte, an index into the palette.
template <typename Target>
bool writeFramebuffer(const host::Framebuffer& fb, Target target, std::string* error) {
  auto chunks = [&](png_structp png, png_infop info) { paletteChunks(fb, png, info); };
  auto fill = [&](int y, png_byte* row) {
    for (int x = 0; x < host::Framebuffer::kWidth; ++x) row[x] = fb.shown(x, y);
  };
  return writeImage(target, host::Framebuffer::kWidth, fb.height, PNG_COLOR_TYPE_PALETTE, 1, chunks, fill,
                    error);
}
}  // namespace

bool writePng(const host::Framebuffer& fb, const std::string& path, std::string* error) {
  return writeFramebuffer(fb, path, error);
}

bool writePng(const host::Framebuffer& fb, std::FILE* file, std::string* error) {
  return writeFramebuffer(fb, file, error);
}

bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                  std::string* error) {
  // The fill below indexes argb by width and height, so the size must match exactly; a mismatch is
  // refused before the file is created.
  if (argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    fail(error, "wrong pixel count");
    return false;
  }
  auto fill = [&](int y, png_byte* row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
      png_byte* o = &row[static_cast<std::size_t>(x) * 4];
      // PNG wants R, G, B, A in that order: 0x80FF0000 becomes FF 00 00 80.
      o[0] = static_cast<png_byte>(p >> 16);
      o[1] = static_cast<png_byte>(p >> 8);
      o[2] = static_cast<png_byte>(p);
      o[3] = static_cast<png_byte>(p >> 24);
    }
  };
  return writeImage(
      path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, 4, [](png_structp, png_infop) {}, fill, error);
}

namespace {

// libpng reports a fault by longjmp back to its setjmp, after which no C++ object may be
// changed since the setjmp: so each step below changes only plain values, in memory that was
// made before its setjmp. False if libpng gave up.
bool readHeader(png_structp png, png_infop info, std::FILE* file) {
  // Both reading steps set their own jump point, because one set in a function that has returned
  // can no longer be jumped to.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  // Together these bring palette, grey, 16-bit and transparent pictures to plain 8-bit RGB.
  // png_read_update_info then makes the row size reported later count the changes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  return true;
}

// The caller provides room for width * 3 bytes in `row` and width * height values in `pixels`. The
// bytes 12 34 56 become 0x123456.
bool readRows(png_structp png, int width, int height, png_byte* row, std::uint32_t* pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < height; ++y) {
    png_read_row(png, row, nullptr);
    for (int x = 0; x < width; ++x) {
      const png_byte* p = &row[static_cast<std::size_t>(x) * 3];
      pixels[static_cast<std::size_t>(y) * width + x] = (p[0] << 16) | (p[1] << 8) | p[2];
    }
  }
  return true;
}

}  // namespace

bool readPng(const std::string& path, RgbImage& image, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    fail(error, "cannot open " + path);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // png itself may be null here, if the first call failed; libpng accepts that.
    png_destroy_read_struct(&png, nullptr, nullptr);
    fail(error, "out of memory");
    return false;
  }
  bool ok = readHeader(png, info, file.get());
  if (ok) {
    // The image is filled in as reading goes on, so after a failure it may hold a size or some
    // rows: go by the return value.
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    png_uint_32 px = 0, py = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &px, &py, &unit)) {
      image.physX = px;
      image.physY = py;
    }
    // Three bytes a pixel after the transforms above, which every row read relies on.
    ok = png_get_rowbytes(png, info) == static_cast<std::size_t>(image.width) * 3;
  }
  if (ok) {
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    ok = readRows(png, image.width, image.height, row.data(), image.pixels.data());
  }
  // Reached after success and failure alike, since both steps turn a jump into a plain false.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) fail(error, "cannot read " + path);
  return ok;
}

// physX and physY stay 0 here, while a file from writePng carries a pixel shape, so compare sizes
// and pixels only.
RgbImage toRgb(const host::Framebuffer& fb) {
  RgbImage image;
  image.width = host::Framebuffer::kWidth;
  image.height = fb.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = fb.rgb(x, y);
  return image;
}

}  // namespace poplab::platform
