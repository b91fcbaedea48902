// Where a note beside the picture goes: in the widest margin that holds it, as large as keeps
// every word whole, and nowhere where no margin can hold it.
#include <gtest/gtest.h>

#include "console/Cp866.h"
#include "platform/sdl/MarginNote.h"

namespace poplab::platform {
namespace {

TEST(MarginNote, TakesTheMarginThatHoldsIt) {
  const std::string kept = cp866::fromUtf8("опыт записан в журнал: Дафнии.csv");
  const struct {
    const char* screen;
    int width, height;
    NoteRect picture;
    int scale;
    std::size_t lines;
    int x;
  } cases[] = {
      {"16:9, to the right", 1920, 1080, {240, 0, 1440, 1080}, 2, 3, 1688},
      {"5:4, below", 1280, 1024, {0, 32, 1280, 960}, 1, 1, 8},
      {"4:3, none", 1024, 768, {0, 0, 1024, 768}, 0, 0, 0},
      {"a narrow margin, cut words", 1100, 768, {0, 0, 1024, 768}, 1, 6, 1032},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const NoteLayout layout = layoutMarginNote(c.width, c.height, c.picture, kept);
    EXPECT_EQ(layout.lines.size(), c.lines);
    if (layout.lines.empty()) continue;
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.x, c.x);
    // Inside the margin, never over the picture.
    for (const auto& line : layout.lines) {
      const int right = layout.x + static_cast<int>(line.size()) * 8 * layout.scale;
      const bool beside = layout.x >= c.picture.x + c.picture.w && right <= c.width;
      const bool below = layout.y >= c.picture.y + c.picture.h;
      EXPECT_TRUE(beside || below) << cp866::toUtf8(line);
    }
    EXPECT_LE(layout.y + static_cast<int>(layout.lines.size()) * layout.lineHeight, c.height);
  }
}

}  // namespace
}  // namespace poplab::platform
