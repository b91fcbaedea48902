// The window's icon, drawn at build time (tools/icongen) and carried by the programs as data, so
// that they draw nothing of their own at start.
#pragma once

#include <cstdint>

namespace poplab::appicon {

inline constexpr int kWindowIconSize = 64;
// kWindowIconSize squared pixels, 0xAARRGGBB row by row.
extern const std::uint32_t kWindowIcon[kWindowIconSize * kWindowIconSize];

}  // namespace poplab::appicon
