// The PNG file of a screenshot in a page, where libpng is not at hand: the same file the desktop
// writes (640 x height palette pixels, the 16 colours, the pixel shape of the 4:3 screen), put
// together here around image data that the browser compresses.
#pragma once

#include <string>
#include <string_view>

#include "host/Framebuffer.h"

namespace poplab::platform {

// The picture's rows as PNG scanlines: filter byte 0, then one palette index a pixel.
std::string pngScanlines(const host::Framebuffer& framebuffer);

// The whole file for 640 x `height` pixels, from the scanlines compressed as a zlib stream.
std::string palettePng(int height, std::string_view zlibStream);

// The scanlines as a zlib stream of stored (uncompressed) blocks: for a browser that cannot
// compress.
std::string storedZlib(std::string_view data);

}  // namespace poplab::platform
