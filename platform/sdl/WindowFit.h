// Where a handed-over window may stand on this desktop: the record comes from outside and may
// name any size or place.
#pragma once

#include <vector>

#include "platform/Handover.h"

namespace poplab::platform {

struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;                          // the whole display
  int usableX = 0, usableY = 0, usableWidth = 0, usableHeight = 0;  // without panels and docks
};

// A size larger than the usable area shrinks to the largest 4:3 that fits it; a window not
// wholly on one display moves into the usable area of the display it overlaps most (the first,
// if none). A window that fits stays exactly where and as it is.
WindowPlacement fitOnDesktop(WindowPlacement wanted, const std::vector<DisplayArea>& displays);

}  // namespace poplab::platform
