/*
 * Brings a window placement onto one of the displays: it picks the display the window overlaps
 * most, shrinks a window too large for it, then shifts one that sticks out.
 */
#include "platform/sdl/WindowFit.h"

#include <algorithm>

namespace poplab::platform {

namespace {
long overlap(const WindowPlacement& w, int x, int y, int width, int height) {
  const long across = std::min(w.x + w.width, x + width) - std::max(w.x, x);
  const long down = std::min(w.y + w.height, y + height) - std::max(w.y, y);
  return across > 0 && down > 0 ? across * down : 0;
}
}  // namespace

WindowPlacement fitOnDesktop(WindowPlacement w, const std::vector<DisplayArea>& displays) {
  if (displays.empty()) return w;
  std::size_t best = 0;
  // Below zero, so that the first display is taken even when none overlaps.
  long bestOverlap = -1;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const DisplayArea& d = displays[i];
    const long o = overlap(w, d.x, d.y, d.width, d.height);
    if (o > bestOverlap) {
      best = i;
      bestOverlap = o;
    }
  }
  DisplayArea d = displays[best];
  if (d.usableWidth <= 0 || d.usableHeight <= 0) {
    d.usableX = d.x;
    d.usableY = d.y;
    d.usableWidth = d.width;
    d.usableHeight = d.height;
  }
  if (w.width > d.usableWidth || w.height > d.usableHeight) {
    // With 1000x700 usable, a 1200x900 window gets height min(700, 750) = 700 and width 933.
    w.height = std::min(d.usableHeight, d.usableWidth * 3 / 4);
    w.width = w.height * 4 / 3;
  }
  const bool wholly =
      w.x >= d.x && w.y >= d.y && w.x + w.width <= d.x + d.width && w.y + w.height <= d.y + d.height;
  if (!wholly) {
    // The shrinking above keeps each upper bound at or above its lower one, as std::clamp
    // requires.
    w.x = std::clamp(w.x, d.usableX, d.usableX + d.usableWidth - w.width);
    w.y = std::clamp(w.y, d.usableY, d.usableY + d.usableHeight - w.height);
  }
  return w;
}

}  // namespace poplab::platform
