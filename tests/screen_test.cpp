#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/Console.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/TestSupport.h"

using namespace poplab;
using console::Point;
using console::VideoMode;
using test::asShown;
using test::countIndex;
using test::textAt;

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  platform::HeadlessHost host;
  console::Console con{host, "TEST"};
  console::Screen& screen = con.screen;
  const host::Framebuffer& fb = screen.framebuffer();
};

TEST_F(ScreenTest, SetModeClearsAndResets) {
  screen.setColor(1, 7);
  screen.fillBox({0, 0}, {639, 349}, 4);
  screen.locate(10, 10);
  screen.setMode(VideoMode::Title);
  EXPECT_EQ(fb.height, 200);
  EXPECT_EQ(fb.background, 0);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 199, 0), 640 * 200);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.lastPoint().x, 320);
  EXPECT_EQ(screen.lastPoint().y, 100);
  screen.printText("A", false);  // foreground back at 15
  EXPECT_EQ(countIndex(fb, 0, 0, 7, 7, 15) > 0, true);
  screen.setMode(VideoMode::Work);
  EXPECT_EQ(fb.height, 350);
  EXPECT_EQ(screen.lastPoint().y, 175);
}

TEST_F(ScreenTest, NewBackgroundRecoloursEveryBackgroundPixelAtOnce) {
  screen.drawLine({0, 10}, {639, 10}, 1);
  screen.fillBox({10, 20}, {20, 30}, 7);
  const auto changes = host.framebufferChanges();
  screen.setColor(15, 7);
  EXPECT_GT(host.framebufferChanges(), changes);  // shown at once
  EXPECT_EQ(fb.shown(0, 0), 7);
  EXPECT_EQ(fb.shown(5, 349), 7);
  EXPECT_EQ(fb.shown(100, 10), 1);          // drawn pixels keep their colour
  EXPECT_EQ(fb.index(15, 25), 7);           // a box of colour 7 is no background pixel...
  EXPECT_EQ(fb.rgb(15, 25), fb.rgb(0, 0));  // ...but looks like it
  screen.setColor(1);                       // foreground alone leaves the background
  EXPECT_EQ(fb.background, 7);
}

TEST_F(ScreenTest, TextFillsCellsOpaqueInForeground) {
  screen.setColor(1, 7);
  screen.fillBox({0, 0}, {639, 13}, 4);
  screen.locate(1, 3);
  screen.printText(test::cp("Ж"), false);
  EXPECT_EQ(screen.column(), 4);
  // The glyph's pixels take colour 1, the rest of its cell index 0; neighbours stay.
  const int ink = countIndex(fb, 16, 0, 23, 13, 1);
  EXPECT_GT(ink, 10);
  EXPECT_EQ(ink + countIndex(fb, 16, 0, 23, 13, 0), 8 * 14);
  EXPECT_EQ(countIndex(fb, 8, 0, 15, 13, 4), 8 * 14);
  EXPECT_EQ(textAt(fb, VideoMode::Work, 1, 3, 1), asShown(VideoMode::Work, "Ж"));
}

TEST_F(ScreenTest, WrapRules) {
  struct Case {
    int column;
    int length;
    int endRow, endColumn;      // cursor afterwards
    int firstRow, firstColumn;  // where the first character stands
  };
  const Case cases[] = {
      {75, 6, 3, 81, 3, 75},  // fits exactly: the line is full, no line end yet
      {75, 7, 4, 8, 4, 1},    // longer than 81 - column: starts on the next row
      {1, 85, 4, 6, 3, 1},    // from column 1 no line end first; byte 81 wraps
      {81, 1, 4, 2, 4, 1},    // a full line: the next text starts below
  };
  for (const auto& c : cases) {
    screen.setMode(VideoMode::Work);
    if (c.column == 81) {
      screen.locate(3, 1);
      screen.printText(std::string(80, 'x'), false);  // row 3 full
    } else {
      screen.locate(3, static_cast<std::int16_t>(c.column));
    }
    const int before = screen.row();
    screen.printText(std::string(static_cast<std::size_t>(c.length), 'W'), false);
    EXPECT_EQ(screen.row(), c.endRow) << c.column << "/" << c.length << " from row " << before;
    EXPECT_EQ(screen.column(), c.endColumn) << c.column << "/" << c.length;
    EXPECT_EQ(textAt(fb, VideoMode::Work, c.firstRow, c.firstColumn, 1), "W") << c.column << "/" << c.length;
  }
}

TEST_F(ScreenTest, EightyCharactersOnRow25DoNotScroll) {
  screen.drawLine({0, 0}, {639, 0}, 1);
  screen.locate(25, 1);
  screen.printText(std::string(80, '.'), false);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 81);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 0, 1), 640);  // nothing moved
  EXPECT_EQ(textAt(fb, VideoMode::Work, 25, 1, 80), std::string(80, '.'));
}

TEST_F(ScreenTest, LineEndOnRow24ScrollsRowsOneTo24AndTheirPixels) {
  for (const VideoMode mode : {VideoMode::Work, VideoMode::Title}) {
    screen.setMode(mode);
    const std::int16_t h = mode == VideoMode::Work ? 14 : 8;
    screen.drawLine({32, 60}, {600, 60}, 15);                 // a line in the text area
    const auto last = static_cast<std::int16_t>(24 * h - 1);  // the last pixel row of row 24
    screen.drawLine({0, last}, {639, last}, 2);
    screen.locate(25, 1);
    screen.printText("Z", false);  // row 25 never scrolls
    screen.locate(6, 8);
    screen.printText("T", false);
    screen.locate(24, 56);
    screen.printText("credit", true);
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_EQ(countIndex(fb, 0, 60 - h, 639, 60 - h, 15), 569) << h;
    EXPECT_EQ(countIndex(fb, 100, 60, 639, 60, 15), 0);  // clear of the letter T
    EXPECT_EQ(textAt(fb, mode, 5, 8, 1), "T");
    EXPECT_EQ(textAt(fb, mode, 23, 56, 6), "credit");
    EXPECT_EQ(countIndex(fb, 0, 23 * h, 639, 24 * h - 1, 0), 640 * h);  // row 24 cleared
    EXPECT_EQ(countIndex(fb, 0, 23 * h - 1, 439, 23 * h - 1, 2), 440);  // left of the text
    EXPECT_EQ(textAt(fb, mode, 25, 1, 1), "Z");
    // A line end from row 25 scrolls too, and the cursor stays on row 24.
    screen.locate(25, 3);
    screen.printText("", true);
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(textAt(fb, mode, 22, 56, 6), "credit");
    EXPECT_EQ(textAt(fb, mode, 25, 1, 1), "Z");
  }
}

TEST_F(ScreenTest, PrintNumberForms) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, " 0 "}, {-12, "-12 "}, {12, " 12 "}, {267, " 267 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const auto& [n, text] : cases) {
    screen.locate(5, 10);
    screen.printText(std::string(10, 'x'), false);
    screen.locate(5, 10);
    screen.printNumber(n, false);
    const int len = static_cast<int>(std::strlen(text));
    EXPECT_EQ(textAt(fb, VideoMode::Work, 5, 10, len), text);
    EXPECT_EQ(screen.column(), 10 + len);
  }
  screen.locate(7, 1);
  screen.printNumber(5, true);
  EXPECT_EQ(screen.row(), 8);
}

TEST_F(ScreenTest, LinesAreSolidWithBothEnds) {
  screen.drawLine({547, 328}, {550, 330}, 15);
  EXPECT_EQ(countIndex(fb, 540, 320, 560, 340, 15), 4);
  for (const auto& [x, y] : {std::pair{547, 328}, {548, 329}, {549, 329}, {550, 330}})
    EXPECT_EQ(fb.index(x, y), 15);
  screen.drawLineTo({547, 332}, 15);
  EXPECT_EQ(fb.index(547, 332), 15);
  EXPECT_EQ(screen.lastPoint().x, 547);
  screen.drawLine({16, 330}, {16, 50}, 1);  // drawn backwards: same pixels
  EXPECT_EQ(countIndex(fb, 16, 0, 16, 349, 1), 281);
  screen.drawBox({0, 0}, {639, 348}, 15);
  EXPECT_EQ(countIndex(fb, 0, 348, 639, 348, 15), 640);
  EXPECT_EQ(countIndex(fb, 0, 349, 639, 349, 15), 0);
  EXPECT_EQ(countIndex(fb, 639, 0, 639, 348, 15), 349);
  EXPECT_EQ(screen.lastPoint().y, 348);
  screen.fillBox({33, 61}, {599, 89}, 7);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 349, 7), 567 * 29);
  EXPECT_EQ(screen.lastPoint().x, 599);
}

TEST_F(ScreenTest, FilledRadius3CircleIsThe27PixelDot) {
  const Point c{100, 100};
  screen.drawCircle(c, 3.0f, 1);
  EXPECT_EQ(screen.lastPoint().x, 100);
  EXPECT_EQ(countIndex(fb, 90, 90, 110, 110, 1), 16);  // the outline alone
  screen.floodFill(c, 1, 1);
  EXPECT_EQ(countIndex(fb, 90, 90, 110, 110, 1), 27);
  for (int dy = -2; dy <= 2; ++dy) {
    const int half = (dy == -2 || dy == 2) ? 1 : 3;
    for (int dx = -4; dx <= 4; ++dx)
      EXPECT_EQ(fb.index(c.x + dx, c.y + dy), std::abs(dx) <= half ? 1 : 0) << dx << "," << dy;
  }
}

TEST_F(ScreenTest, TitleModeCircleHasNoAspectCorrection) {
  screen.setMode(VideoMode::Title);
  screen.drawCircle({100, 100}, 3.0f, 1);
  EXPECT_EQ(fb.index(100, 97), 1);
  EXPECT_EQ(fb.index(100, 103), 1);
}

TEST_F(ScreenTest, FloodFillCoversLargeAreasWithoutRecursion) {
  // A whole-screen fill through a comb of walls: one 4-connected area of ~200000 pixels.
  for (int x = 10; x < 630; x += 4)
    screen.drawLine({static_cast<std::int16_t>(x), static_cast<std::int16_t>(x % 8 ? 0 : 5)},
                    {static_cast<std::int16_t>(x), static_cast<std::int16_t>(x % 8 ? 344 : 349)}, 4);
  screen.floodFill({0, 0}, 2, 4);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 349, 0), 0);
  // Starting on the border colour fills nothing; the fill colour itself is no wall.
  screen.floodFill({10, 100}, 6, 4);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 349, 6), 0);
  screen.floodFill({0, 0}, 5, 4);
  EXPECT_EQ(countIndex(fb, 0, 0, 639, 349, 2), 0);
}

TEST_F(ScreenTest, NothingIsWrittenOutsideTheFramebuffer) {
  // Run under the sanitizers, this shows no write past the pixels whatever the arguments.
  screen.setMode(VideoMode::Title);
  screen.drawLine({-32768, -32768}, {32767, 32767}, 200);
  EXPECT_EQ(fb.index(100, 100), 200 & 15);  // a colour is brought into range
  screen.drawBox({-5, -5}, {700, 400}, 3);
  screen.fillBox({600, 190}, {32767, 32767}, 3);
  screen.drawCircle({639, 199}, 30000.0f, 3);
  screen.floodFill({-1, 5}, 1, 1);
  screen.floodFill({639, 199}, 9, 3);
  screen.locate(0, 0);
  EXPECT_EQ(screen.row(), 1);
  screen.locate(99, 99);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 80);
  screen.printText(std::string(300, 'x'), true);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) ASSERT_LT(fb.pixels[i], 16);
}

// A host that shows only what changed looks at no row stamped before its last picture: every
// drawing must stamp each row whose pixels it changed.
TEST_F(ScreenTest, EveryDrawingStampsTheRowsItChanged) {
  auto expectStamped = [&](const char* what, const std::function<void()>& draw) {
    const host::Framebuffer before = fb;
    draw();
    EXPECT_GT(fb.stamp, before.stamp) << what;
    for (int y = 0; y < host::Framebuffer::kMaxHeight; ++y) {
      const auto at = static_cast<std::size_t>(y) * host::Framebuffer::kWidth;
      if (std::memcmp(&fb.pixels[at], &before.pixels[at], host::Framebuffer::kWidth) != 0) {
        EXPECT_GT(fb.rowStamps[static_cast<std::size_t>(y)], before.stamp) << what << ", row " << y;
      }
    }
  };
  expectStamped("text", [&] { screen.printText("Hello", false); });
  expectStamped("line end", [&] { screen.printText("x", true); });
  expectStamped("scroll", [&] { screen.printText(std::string(30 * 80, 's'), false); });
  expectStamped("horizontal line", [&] { screen.drawLine({5, 40}, {600, 40}, 2); });
  expectStamped("vertical line", [&] { screen.drawLine({300, 10}, {300, 340}, 3); });
  expectStamped("slanted line", [&] { screen.drawLine({0, 349}, {639, 0}, 4); });
  expectStamped("line to", [&] { screen.drawLineTo({20, 200}, 5); });
  expectStamped("box", [&] { screen.drawBox({50, 60}, {90, 160}, 6); });
  expectStamped("filled box", [&] { screen.fillBox({400, 200}, {450, 230}, 9); });
  expectStamped("circle", [&] { screen.drawCircle({320, 175}, 100.0f, 10); });
  expectStamped("negative radius", [&] { screen.drawCircle({100, 100}, -20.0f, 11); });
  expectStamped("circle past the edge", [&] { screen.drawCircle({5, 345}, 40.0f, 12); });
  expectStamped("flood fill", [&] { screen.floodFill({320, 175}, 13, 10); });
  expectStamped("title mode", [&] { screen.setMode(VideoMode::Title); });
  expectStamped("title mode text", [&] { screen.printText("T", false); });
  expectStamped("title mode circle", [&] { screen.drawCircle({320, 100}, 50.0f, 14); });
  expectStamped("work mode", [&] { screen.setMode(VideoMode::Work); });
}

}  // namespace
