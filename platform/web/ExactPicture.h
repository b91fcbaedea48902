// The framebuffer one pixel a pixel as the canvas takes it (RGBA bytes), made only when asked:
// what the page's tests read back. Nothing of it is drawn while the programs run.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Framebuffer.h"

namespace poplab::platform {

// `fb`'s rows as RGBA, 640 pixels a row, index 0 in the background's colour.
std::vector<std::uint8_t> exactRgba(const host::Framebuffer& fb);

}  // namespace poplab::platform
