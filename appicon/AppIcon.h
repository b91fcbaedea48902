// The application's icon, drawn with the programs' own console on the headless host: a growth
// curve of filled blue dots over white axes, on the light grey of the lab screens.
#pragma once

#include <cstdint>
#include <vector>

namespace poplab::appicon {

// A square icon of `size` pixels, 0xAARRGGBB row by row, with rounded corners.
std::vector<std::uint32_t> drawAppIcon(int size);

}  // namespace poplab::appicon
