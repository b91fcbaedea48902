/*
 * Expands the framebuffer into a fresh byte vector, row after row from y = 0, with fb.rgb giving
 * each pixel's colour.
 */
#include "platform/web/ExactPicture.h"

#include <cstddef>

namespace poplab::platform {

std::vector<std::uint8_t> exactRgba(const host::Framebuffer& fb) {
  const std::size_t pixels =
      static_cast<std::size_t>(host::Framebuffer::kWidth) * static_cast<std::size_t>(fb.height);
  std::vector<std::uint8_t> rgba(pixels * 4);
  for (int y = 0; y < fb.height; ++y) {
    for (int x = 0; x < host::Framebuffer::kWidth; ++x) {
      const std::uint32_t rgb = fb.rgb(x, y);
      std::uint8_t* p =
          &rgba[(static_cast<std::size_t>(y) * host::Framebuffer::kWidth + static_cast<std::size_t>(x)) * 4];
      // Red sits in bits 16 to 23, so 0x123456 becomes the bytes 12 34 56 FF; alpha is always
      // opaque.
      p[0] = static_cast<std::uint8_t>(rgb >> 16);
      p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb);
      p[3] = 255;
    }
  }
  return rgba;
}

}  // namespace poplab::platform
