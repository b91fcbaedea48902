/*
 * Reads text back from pixels. Each 8-pixel-wide cell is packed into one byte per pixel row,
 * looked up among the glyphs, and the bytes found are converted from code page 866 to UTF-8.
 * Expected text goes through the same lookup in asShown, so both sides settle on the same byte
 * when glyphs look alike.
 */
#include "tests/TestSupport.h"

#include "console/Glyphs.h"

namespace poplab::test {

namespace {
// The first byte, blank first, whose glyph equals the cell's bits; -1 if none.
int matchGlyph(bool work, const std::uint8_t* cell) {
  const int h = work ? 14 : 8;
  auto same = [&](int b) {
    for (int dy = 0; dy < h; ++dy)
      if ((work ? glyphs::kCell8x14[b][dy] : glyphs::kCell8x8[b][dy]) != cell[dy]) return false;
    return true;
  };
  // The lowest matching byte wins after the blank: in the work font Cyrillic А (0x80) comes back
  // as Latin A (0x41).
  if (same(0x20)) return 0x20;
  for (int b = 0x21; b < 256; ++b)
    if (same(b)) return b;
  return -1;
}
}  // namespace

std::string asShown(console::VideoMode mode, std::string_view utf8) {
  const bool work = mode == console::VideoMode::Work;
  std::string bytes;
  for (const char ch : cp866::fromUtf8(utf8)) {
    const auto b = static_cast<unsigned char>(ch);
    bytes.push_back(static_cast<char>(matchGlyph(work, work ? glyphs::kCell8x14[b] : glyphs::kCell8x8[b])));
  }
  return cp866::toUtf8(bytes);
}

std::string textAt(const host::Framebuffer& fb, console::VideoMode mode, int row, int column, int length) {
  const bool work = mode == console::VideoMode::Work;
  const int h = work ? 14 : 8;
  std::string bytes;
  for (int c = column; c < column + length; ++c) {
    std::uint8_t cell[14] = {};
    // Rows and columns count from 1: in Work mode row 2, column 3 starts at pixel (16, 14). The
    // leftmost pixel is the top bit.
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        if (fb.shown((c - 1) * 8 + dx, (row - 1) * h + dy) != fb.background) cell[dy] |= 0x80 >> dx;
    const int found = matchGlyph(work, cell);
    bytes.push_back(found < 0 ? '?' : static_cast<char>(found));
  }
  return cp866::toUtf8(bytes);
}

std::string rowText(const host::Framebuffer& fb, console::VideoMode mode, int row) {
  std::string text = textAt(fb, mode, row, 1, 80);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string readableRow(const host::Framebuffer& fb, console::VideoMode mode, int row) {
  const bool work = mode == console::VideoMode::Work;
  const int h = work ? 14 : 8;
  std::string bytes;
  for (int c = 1; c <= 80; ++c) {
    int found = ' ';
    // A colour missing from the cell matches the blank and an unreadable one gives -1; both leave
    // found as a blank, so the search goes on to the next colour.
    for (std::uint8_t colour = 0; colour < 16 && found == ' '; ++colour) {
      if (colour == fb.background) continue;
      std::uint8_t cell[14] = {};
      for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < 8; ++dx)
          if (fb.shown((c - 1) * 8 + dx, (row - 1) * h + dy) == colour) cell[dy] |= 0x80 >> dx;
      if (const int b = matchGlyph(work, cell); b > 0) found = b;
    }
    bytes.push_back(static_cast<char>(found));
  }
  // On an all-blank row npos erases everything, and npos + 1 wraps to 0 in the next line, which is
  // valid on an empty string.
  bytes.erase(0, bytes.find_first_not_of(' '));
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp866::toUtf8(bytes);
}

int countIndex(const host::Framebuffer& fb, int x0, int y0, int x1, int y1, int index) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += fb.index(x, y) == index;
  return n;
}

}  // namespace poplab::test
