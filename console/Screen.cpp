/*
 * Draws text and graphics into the framebuffer, one colour number a pixel, and keeps beside it a
 * record of the characters on the screen. Text goes through printText and drawGlyph, which moves a
 * cursor counted from 1. Shapes are clipped to the screen as they are drawn; then pictureDrawn
 * strikes from the record the characters they have spoilt. Drawing stamps the rows it touched, and
 * the public operations end with changed().
 */
#include "console/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/Glyphs.h"

namespace poplab::console {

namespace {
constexpr int kTextRows = 25;
constexpr int kScrollRows = 24;  // rows 1-24 scroll; row 25 never does
constexpr int kColumns = 80;

// Keeps the low four bits: 17 becomes 1, not 15.
Colour clampColour(Colour c) { return c & 0x0F; }
}  // namespace

Screen::Screen(host::Host& host) : host_(host) { reset(VideoMode::Work); }

void Screen::setMode(VideoMode mode) {
  reset(mode);
  changed();
}

// Does not call changed(); setMode adds that. The constructor also comes here, before Console has
// connected the framebuffer to the host.
void Screen::reset(VideoMode mode) {
  mode_ = mode;
  // 25 text rows of 14 pixels in work mode, of 8 in title mode.
  fb_.height = mode == VideoMode::Work ? 350 : 200;
  fb_.pixels.fill(0);
  fb_.stampRows(0, host::Framebuffer::kMaxHeight - 1);
  fb_.background = 0;
  foreground_ = 15;
  row_ = 1;
  column_ = 1;
  last_ = {320, static_cast<std::int16_t>(fb_.height / 2)};
  text_.clear();
}

void Screen::tellText(bool all) {
  if (auto told = text_.take(all, row_)) host_.screenTextChanged(*told);
}

void Screen::setColor(Colour foreground) { foreground_ = clampColour(foreground); }

void Screen::setColor(Colour foreground, Colour background) {
  foreground_ = clampColour(foreground);
  fb_.background = clampColour(background);
  changed();
}

void Screen::locate(std::int16_t row, std::int16_t column) {
  row_ = std::clamp<std::int16_t>(row, 1, kTextRows);
  column_ = std::clamp<std::int16_t>(column, 1, kColumns);
}

// At column 75 six characters still fit (81 - 75); a seventh sends the whole text to the next
// line. A text longer than a line is broken after column 80.
void Screen::printText(std::string_view text, bool lineEndAfter) {
  // A text that would not fit on the rest of the line starts on the next one.
  if (column_ > 1 && text.size() > static_cast<std::size_t>(81 - column_)) lineEnd();
  for (const char ch : text) {
    // The break waits for the next character: a text that ends in column 80 leaves the cursor at
    // 81, on the same row.
    if (column_ > kColumns) lineEnd();
    drawGlyph(static_cast<unsigned char>(ch));
    ++column_;
  }
  if (lineEndAfter) lineEnd();
  changed();
}

void Screen::printNumber(std::int16_t n, bool lineEndAfter) {
  std::string text(1, n < 0 ? '-' : ' ');
  // Widened to int before the sign is turned, so that -32768 gives 32768.
  const int magnitude = n < 0 ? -static_cast<int>(n) : n;
  text += std::to_string(magnitude);
  text += ' ';
  printText(text, lineEndAfter);
}

void Screen::lineEnd() {
  column_ = 1;
  // From row 25 too, a line end scrolls rows 1-24 and puts the cursor on row 24; what stands in
  // row 25 stays.
  if (row_ >= kScrollRows) {
    scrollTextArea();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
}

void Screen::scrollTextArea() {
  const int h = cellHeight();
  std::uint8_t* p = fb_.pixels.data();
  // Source and target overlap, hence memmove. Rows 2-24 move up by one cell height, and then row
  // 24 is cleared.
  std::memmove(p, p + h * kWidth, static_cast<std::size_t>((kScrollRows - 1) * h * kWidth));
  std::memset(p + (kScrollRows - 1) * h * kWidth, 0, static_cast<std::size_t>(h * kWidth));
  fb_.stampRows(0, kScrollRows * h - 1);
  text_.scroll();
}

void Screen::drawGlyph(unsigned char byte) {
  const int h = cellHeight();
  const std::uint8_t* rows = mode_ == VideoMode::Work ? glyphs::kCell8x14[byte] : glyphs::kCell8x8[byte];
  const int x0 = (column_ - 1) * 8;
  const int y0 = (row_ - 1) * h;
  for (int dy = 0; dy < h; ++dy) {
    std::uint8_t* out = &fb_.pixels[(y0 + dy) * kWidth + x0];
    // Pixels outside the glyph are set to 0, so a character wipes whatever was in its cell.
    for (int dx = 0; dx < 8; ++dx) out[dx] = (rows[dy] & (0x80 >> dx)) ? foreground_ : 0;
  }
  fb_.stampRows(y0, y0 + h - 1);
  text_.put(row_, column_, byte, foreground_);
}

// Other colours behind the glyph do no harm, but one stray pixel in the text's own colour does.
// Text in colour 0 mostly fails, as the rest of its cell is 0 too.
bool Screen::legible(int row, int column) const {
  // As drawn: the glyph's own pixels in its colour, and no other pixel of the cell in that colour.
  const int h = cellHeight();
  const unsigned char byte = text_.at(row, column);
  const std::uint8_t colour = text_.colourAt(row, column);
  const std::uint8_t* rows = mode_ == VideoMode::Work ? glyphs::kCell8x14[byte] : glyphs::kCell8x8[byte];
  const int x0 = (column - 1) * 8, y0 = (row - 1) * h;
  for (int dy = 0; dy < h; ++dy) {
    const std::uint8_t* in = &fb_.pixels[(y0 + dy) * kWidth + x0];
    for (int dx = 0; dx < 8; ++dx)
      if ((in[dx] == colour) != ((rows[dy] & (0x80 >> dx)) != 0)) return false;
  }
  return true;
}

// Takes the corners in either order and turns pixels into cells: x from 10 to 20 touches columns 2
// and 3. A box larger than the drawing is harmless, because characters that still read as drawn
// are kept.
void Screen::pictureDrawn(int x1, int y1, int x2, int y2) {
  const int h = cellHeight();
  const int left = std::max(std::min(x1, x2), 0) / 8, right = std::min(std::max(x1, x2), kWidth - 1) / 8;
  const int top = std::max(std::min(y1, y2), 0) / h, bottom = std::min(std::max(y1, y2), fb_.height - 1) / h;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (text_.at(r + 1, c + 1) != ' ' && !legible(r + 1, c + 1)) text_.erase(r + 1, c + 1);
}

// Stamps no rows, so the caller must do it for the whole shape.
void Screen::plot(int x, int y, Colour colour) {
  if (x < 0 || x >= kWidth || y < 0 || y >= fb_.height) return;
  fb_.pixels[y * kWidth + x] = clampColour(colour);
}

// Needs x1 <= x2: ends in the wrong order draw nothing, so callers sort them first.
void Screen::span(int x1, int x2, int y, Colour colour) {
  if (y < 0 || y >= fb_.height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 > x2) return;
  std::memset(&fb_.pixels[y * kWidth + x1], clampColour(colour), static_cast<std::size_t>(x2 - x1 + 1));
  fb_.stampRows(y, y);
}

void Screen::line(int x1, int y1, int x2, int y2, Colour colour) {
  if (y1 == y2) {
    span(std::min(x1, x2), std::max(x1, x2), y1, colour);
    return;
  }
  if (x1 == x2) {  // the chart background is 640 of these
    if (x1 < 0 || x1 >= kWidth) return;
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), fb_.height - 1);
    const Colour c = clampColour(colour);
    for (int y = top; y <= bottom; ++y) fb_.pixels[y * kWidth + x1] = c;
    fb_.stampRows(top, bottom);
    return;
  }
  fb_.stampRows(std::min(y1, y2), std::max(y1, y2));
  // Bresenham: every step moves one pixel along the major axis; both ends drawn.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Taken once for both tests, before err changes. From (0,0) to (3,1), err starts at 2 and the
    // pixels are (0,0), (1,0), (2,1), (3,1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Screen::drawLine(Point from, Point to, Colour colour) {
  line(from.x, from.y, to.x, to.y, colour);
  pictureDrawn(from.x, from.y, to.x, to.y);
  last_ = to;
  changed();
}

void Screen::drawLineTo(Point to, Colour colour) { drawLine(last_, to, colour); }

void Screen::drawBox(Point a, Point b, Colour colour) {
  line(a.x, a.y, b.x, a.y, colour);
  line(b.x, a.y, b.x, b.y, colour);
  line(b.x, b.y, a.x, b.y, colour);
  line(a.x, b.y, a.x, a.y, colour);
  pictureDrawn(a.x, a.y, b.x, b.y);
  last_ = b;
  changed();
}

void Screen::fillBox(Point a, Point b, Colour colour) {
  for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
    span(std::min(a.x, b.x), std::max(a.x, b.x), y, colour);
  pictureDrawn(a.x, a.y, b.x, b.y);
  last_ = b;
  changed();
}

void Screen::drawCircle(Point centre, float radius, Colour colour) {
  // Midpoint outline; in work mode vertical offsets shrink by the pixel aspect 187/256.
  const bool work = mode_ == VideoMode::Work;
  // Rounds to the nearest row: an offset of 100 becomes 73.
  auto s = [work](int v) { return work ? (187 * v + 128) / 256 : v; };
  const int r = static_cast<int>(std::lround(radius));
  const int cx = centre.x, cy = centre.y;
  // x and y walk one eighth of the circle and the loops below mirror it. When e is not negative
  // the outline steps inwards: radius 3 gives the offsets (0,3), (1,3), (2,2).
  int x = 0, y = r, e = 1 - r;
  for (;;) {
    for (const int sign : {-1, 1}) {
      for (const int vsign : {-1, 1}) {
        plot(cx + sign * y, cy + vsign * s(x), colour);
        plot(cx + sign * x, cy + vsign * s(y), colour);
      }
    }
    if (x >= y) break;
    if (e >= 0) {
      e += 2 - 2 * y;
      --y;
    }
    e += 2 * x + 3;
    ++x;
  }
  fb_.stampRows(std::min(cy - s(r), cy + s(r)), std::max(cy - s(r), cy + s(r)));
  pictureDrawn(cx - r, cy - r, cx + r, cy + r);
  last_ = centre;
  changed();
}

void Screen::floodFill(Point start, Colour fill, Colour border) {
  // Set before the checks, so the last point moves even when nothing is filled.
  last_ = start;
  const int w = kWidth, h = fb_.height;
  fill = clampColour(fill);
  border = clampColour(border);
  if (start.x < 0 || start.x >= w || start.y < 0 || start.y >= h) return;
  // Only the border colour stops the fill; any other colour is painted over.
  auto open = [&](int x, int y) { return fb_.pixels[y * w + x] != border; };
  if (!open(start.x, start.y)) return;
  // Scanline fill with an explicit stack; `seen` keeps pixels already of the fill colour from
  // being visited again.
  std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
  std::vector<std::pair<int, int>> stack{{start.x, start.y}};
  int minX = start.x, maxX = start.x, minY = start.y, maxY = start.y;
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    // A pixel may be stacked from several runs and be filled before its turn comes.
    if (seen[y * w + x] || !open(x, y)) continue;
    int left = x, right = x;
    while (left > 0 && !seen[y * w + left - 1] && open(left - 1, y)) --left;
    while (right < w - 1 && !seen[y * w + right + 1] && open(right + 1, y)) ++right;
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    for (int i = left; i <= right; ++i) {
      fb_.pixels[y * w + i] = fill;
      seen[y * w + i] = true;
    }
    for (const int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        const bool candidate = !seen[ny * w + i] && open(i, ny);
        // One entry for each open run is enough, as the run is widened both ways when taken off
        // the stack: with 5-7 and 10-12 open, only 5 and 10 are stacked.
        if (candidate && !inRun) stack.emplace_back(i, ny);
        inRun = candidate;
      }
    }
  }
  fb_.stampRows(minY, maxY);
  pictureDrawn(minX, minY, maxX, maxY);
  changed();
}

}  // namespace poplab::console
