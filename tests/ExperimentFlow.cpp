/*
 * Reads the chart back from the framebuffer, table lines as text and dots as pixels, and accepts
 * only an exact match.
 */
#include "tests/ExperimentFlow.h"

#include <cstdio>
#include <cstdlib>

#include "tests/TestSupport.h"

namespace poplab::test {

std::optional<SideTableLine> sideTableLine(const host::Framebuffer& fb, int row) {
  const std::string text = textAt(fb, console::VideoMode::Work, row, 70, 10);
  SideTableLine line;
  char tail[16] = {};
  // Two values must be read, not three: `tail` fills only when something other than blanks follows
  // the count.
  if (std::sscanf(text.c_str(), " %d - %d%15s", &line.sample, &line.count, tail) != 2) return std::nullopt;
  // Blank, number, blank, "-", blank, number, blank, and nothing after.
  char expected[32];
  // Printing the numbers again catches what sscanf forgives: " 07 - 12" reads as 7 and 12 but
  // prints as " 7 - 12 ".
  std::snprintf(expected, sizeof expected, " %d - %d ", line.sample, line.count);
  std::string padded = expected;
  padded.resize(10, ' ');
  if (text != padded) return std::nullopt;
  return line;
}

std::vector<int> sideTableCounts(const host::Framebuffer& fb) {
  std::vector<int> counts;
  for (int n = 1; n <= 20; ++n) {
    // Sample 1 stands on row 4 and sample 20 on row 23. One bad line empties the whole result, so
    // a partial table is never returned.
    const auto line = sideTableLine(fb, n + 3);
    if (!line || line->sample != n) return {};
    counts.push_back(line->count);
  }
  return counts;
}

bool dotAt(const host::Framebuffer& fb, int x, int y) {
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      // Half the dot's width in this row: 3 gives 7 pixels in the middle three rows, 1 gives 3
      // pixels in the rows two away, and -1 gives none. The outermost rows and columns of the 9 x
      // 7 box must therefore be free of colour 1.
      const int half = std::abs(dy) == 2 ? 1 : (std::abs(dy) < 2 ? 3 : -1);
      const bool inDot = std::abs(dx) <= half;
      if ((fb.index(x + dx, y + dy) == 1) != inDot) return false;
    }
  }
  return true;
}

}  // namespace poplab::test
