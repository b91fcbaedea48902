#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/SharpScaler.h"

using namespace poplab::platform;
using namespace poplab::host;

namespace {

// A framebuffer of stripes: every source column and row distinguishable.
Framebuffer checkerboard(int height) {
  Framebuffer fb;
  fb.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = ((x + y) & 1) ? 15 : 1;
  return fb;
}

TEST(SharpScaler, WholeMultiplesRepeatPixelsExactly) {
  const Framebuffer fb = checkerboard(200);
  SharpScaler s;
  s.configure(1280, 600, 200);
  std::vector<std::uint32_t> out(1280 * 600);
  s.render(fb, out.data(), 1280, 0, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1280; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y) * 1280 + x], fb.rgb(x / 2, y / 3)) << x << "," << y;
}

// Stripes one source pixel wide, blue and white: along the scaled axis every source pixel must
// be the nearer colour of one to three target pixels in a row, and only pixels at a boundary
// between two source pixels may be blends: at most one per boundary.
void expectEvenCrispStripes(const std::vector<std::uint32_t>& line, int sourceCount) {
  int runs = 0, runLength = 0, blended = 0;
  bool lastWhite = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::uint32_t c = line[i];
    blended += c != 0x0000AA && c != 0xFFFFFF;
    const bool white = (c >> 16) > 0x7F;
    if (i == 0 || white != lastWhite) {
      ++runs;
      runLength = 0;
    }
    lastWhite = white;
    ASSERT_LE(++runLength, 3) << i;
  }
  EXPECT_EQ(runs, sourceCount);
  EXPECT_LE(blended, sourceCount - 1);
}

TEST(SharpScaler, OtherSizesStayCrispWithEvenRowsAndColumns) {
  // 640x350 shown at 4:3 in a 1000x750 picture.
  Framebuffer rows, columns;
  rows.height = columns.height = 350;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      rows.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = (y & 1) ? 15 : 1;
      columns.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = (x & 1) ? 15 : 1;
    }
  SharpScaler s;
  s.configure(1000, 750, 350);
  std::vector<std::uint32_t> out(1000 * 750);
  s.render(rows, out.data(), 1000, 0, 750);
  std::vector<std::uint32_t> column(750);
  for (int y = 0; y < 750; ++y)
    column[static_cast<std::size_t>(y)] = out[static_cast<std::size_t>(y) * 1000 + 500];
  expectEvenCrispStripes(column, 350);
  s.render(columns, out.data(), 1000, 0, 750);
  expectEvenCrispStripes(std::vector<std::uint32_t>(out.begin() + 300 * 1000, out.begin() + 301 * 1000), 640);
}

// A plain light grey screen (index 0 on background 7) with a blue mark in each of `rows`.
Framebuffer plainWithMarks(int height, const std::vector<int>& rows) {
  Framebuffer fb;
  fb.height = height;
  fb.background = 7;
  for (const int y : rows)
    for (int x = 100; x < 140; ++x) fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = 1;
  return fb;
}

// update() must leave the target exactly as a whole render would, touching only rows that differ.
TEST(SharpScaler, UpdateRendersOnlyRowsThatShowSomethingElse) {
  constexpr int kW = 1152, kH = 864;
  SharpScaler s, whole;
  std::vector<std::uint32_t> out(kW * kH, 0x123456), expected(kW * kH);
  auto expectSameAsWhole = [&](const Framebuffer& fb, const char* what) {
    whole.configure(kW, kH, fb.height);
    whole.render(fb, expected.data(), kW, 0, kH);
    EXPECT_TRUE(out == expected) << what;
  };
  auto rowsIn = [](const std::vector<RowBand>& bands) {
    int n = 0;
    for (const RowBand& b : bands) n += b.to - b.from;
    return n;
  };

  // The first update draws all.
  Framebuffer title = plainWithMarks(200, {4, 100});
  s.configure(kW, kH, 200);
  auto bands = s.update(title, out.data(), kW);
  EXPECT_EQ(rowsIn(bands), kH);
  expectSameAsWhole(title, "first");
  EXPECT_TRUE(s.update(title, out.data(), kW).empty());

  // One row changes: only the target rows that show it.
  title.pixels[100 * Framebuffer::kWidth + 300] = 15;
  bands = s.update(title, out.data(), kW);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_LE(bands[0].from, 100 * kH / 200);
  EXPECT_GE(bands[0].to, 101 * kH / 200);
  EXPECT_LE(rowsIn(bands), 6);
  expectSameAsWhole(title, "one row");

  // A mode change: plain rows of the one mode standing where plain rows of the other stood stay.
  const Framebuffer work = plainWithMarks(350, {20, 300});
  s.configure(kW, kH, 350);
  bands = s.update(work, out.data(), kW);
  EXPECT_EQ(bands.size(), 4u);  // the two marks gone, the two new ones
  EXPECT_LT(rowsIn(bands), 40);
  expectSameAsWhole(work, "mode change");

  // A new background recolours everything; so does a target that lost its picture.
  Framebuffer blue = work;
  blue.background = 1;
  EXPECT_EQ(rowsIn(s.update(blue, out.data(), kW)), kH);
  expectSameAsWhole(blue, "background");
  s.invalidate();
  std::fill(out.begin(), out.end(), 0);
  EXPECT_EQ(rowsIn(s.update(blue, out.data(), kW)), kH);
  expectSameAsWhole(blue, "invalidated");
}

// A change within a few columns renders, and reports, only the target columns that show them;
// the target stays exactly as a whole render would make it, at every size and in every place.
TEST(SharpScaler, UpdateRendersOnlyTheColumnsThatChanged) {
  struct Change {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // (x, y) set to another colour
  };
  const std::vector<Change> changes = {
      {"left edge", {{0, 100}}},
      {"right edge", {{639, 100}}},
      {"one cell", {{320, 140}, {327, 153}}},
      {"top and bottom rows", {{10, 0}, {600, 349}}},
      {"two rows of one band, other columns", {{50, 200}, {200, 201}}},
      {"every row of a column", {}},
  };
  const std::vector<std::pair<int, int>> sizes = {{1152, 864}, {2304, 1728}, {1000, 750}, {640, 350}};
  for (const auto& [w, h] : sizes) {
    for (const Change& c : changes) {
      SharpScaler s, whole;
      std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h), expected(out.size());
      Framebuffer fb = plainWithMarks(350, {20, 300});
      s.configure(w, h, 350);
      s.update(fb, out.data(), w);
      const std::vector<std::uint32_t> before = out;
      auto pixels = c.pixels;
      if (pixels.empty())
        for (int y = 0; y < 350; ++y) pixels.push_back({333, y});
      for (const auto& [x, y] : pixels) fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + x] = 4;
      const auto bands = s.update(fb, out.data(), w);
      whole.configure(w, h, 350);
      whole.render(fb, expected.data(), w, 0, h);
      EXPECT_TRUE(out == expected) << c.what << " at " << w << "x" << h;
      // Every target pixel that shows a changed source pixel lies in a band.
      ASSERT_FALSE(bands.empty()) << c.what;
      int narrowest = w;
      for (const RowBand& b : bands) {
        EXPECT_LT(b.left, b.right) << c.what;
        EXPECT_TRUE(b.left >= 0 && b.right <= w) << c.what;
        narrowest = std::min(narrowest, b.right - b.left);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * w + x;
          if (before[i] == expected[i]) continue;
          const bool covered = std::any_of(bands.begin(), bands.end(), [&](const RowBand& b) {
            return b.from <= y && y < b.to && b.left <= x && x < b.right;
          });
          ASSERT_TRUE(covered) << c.what << " (" << x << ", " << y << ") at " << w << "x" << h;
        }
      EXPECT_LT(narrowest, w / 2) << c.what << " at " << w << "x" << h;
      // The same picture again renders nothing.
      EXPECT_TRUE(s.update(fb, out.data(), w).empty()) << c.what;
    }
  }
}

// Following the row stamps, update() still renders exactly what a whole render would: for the
// rows stamped since, for a framebuffer whose stamps went back (drawn anew), and for any other
// framebuffer than the one it showed (a copy, changed by hand).
TEST(SharpScaler, FollowingRowStampsStaysExact) {
  for (const auto& [kW, kH] :
       std::vector<std::pair<int, int>>{{1152, 864}, {2304, 1728}, {1000, 750}, {320, 240}}) {
    SharpScaler s, whole;
    s.followRowStamps(true);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH), expected(out.size());
    auto expectSameAsWhole = [&](const Framebuffer& fb, const char* what) {
      whole.configure(kW, kH, fb.height);
      whole.render(fb, expected.data(), kW, 0, kH);
      EXPECT_TRUE(out == expected) << what << " at " << kW << "x" << kH;
    };
    Framebuffer fb = plainWithMarks(350, {20, 300});
    fb.stampRows(0, 349);
    s.configure(kW, kH, 350);
    s.update(fb, out.data(), kW);

    for (const int y : {0, 100, 101, 349}) {
      fb.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth + 300] = 4;
      fb.stampRows(y, y);
      EXPECT_FALSE(s.update(fb, out.data(), kW).empty());
      expectSameAsWhole(fb, "stamped row");
    }

    fb = plainWithMarks(350, {40});
    fb.stampRows(40, 40);
    EXPECT_FALSE(s.update(fb, out.data(), kW).empty());
    expectSameAsWhole(fb, "stamps that went back");

    Framebuffer copy = fb;
    copy.pixels[200 * Framebuffer::kWidth + 10] = 5;
    EXPECT_FALSE(s.update(copy, out.data(), kW).empty());
    expectSameAsWhole(copy, "a changed copy");
  }
}

}  // namespace
