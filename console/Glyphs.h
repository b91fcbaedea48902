// Bitmaps of the code page 866 characters for both text cell sizes, made at build time from
// the system's console fonts. Row by row from the top; bit 7 is the leftmost pixel.
#pragma once

#include <cstdint>

namespace poplab::glyphs {

extern const std::uint8_t kCell8x14[256][14];  // work mode
extern const std::uint8_t kCell8x8[256][8];    // title mode

}  // namespace poplab::glyphs
