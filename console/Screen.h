// The 16-colour raster screen with its 80 by 25 text grid, in title mode (640x200, 8x8 cells)
// or work mode (640x350, 8x14 cells). Effects are immediate: every operation tells the host.
// The characters drawn are kept beside the pixels (TextGrid); tellText() passes the text that
// is complete to the host.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/TextGrid.h"
#include "host/Framebuffer.h"
#include "host/Host.h"

namespace poplab::console {

enum class VideoMode { Title, Work };

// Pixel position and text position as the programs use them: 16-bit signed whole numbers.
struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

using Colour = std::uint8_t;  // palette index 0-15

class Screen {
 public:
  explicit Screen(host::Host& host);

  void setMode(VideoMode mode);
  // Foreground for later text. A background recolours every index-0 pixel at once.
  void setColor(Colour foreground);
  void setColor(Colour foreground, Colour background);
  void locate(std::int16_t row, std::int16_t column);
  void printText(std::string_view text, bool lineEnd);
  void printNumber(std::int16_t n, bool lineEnd);

  void drawLine(Point from, Point to, Colour colour);
  void drawLineTo(Point to, Colour colour);
  void drawBox(Point corner1, Point corner2, Colour colour);
  void fillBox(Point corner1, Point corner2, Colour colour);
  void drawCircle(Point centre, float radius, Colour colour);
  void floodFill(Point start, Colour fill, Colour border);

  VideoMode mode() const { return mode_; }
  std::int16_t row() const { return row_; }
  std::int16_t column() const { return column_; }
  Point lastPoint() const { return last_; }
  const host::Framebuffer& framebuffer() const { return fb_; }
  const TextGrid& text() const { return text_; }

  // Tells the host the text written and not told yet: with `all` (the program waits for a key
  // or for time), everything; else only the lines the cursor has left.
  void tellText(bool all);

  static constexpr int kWidth = host::Framebuffer::kWidth;
  int height() const { return fb_.height; }
  int cellHeight() const { return mode_ == VideoMode::Work ? 14 : 8; }

 private:
  void reset(VideoMode mode);
  void plot(int x, int y, Colour colour);
  void line(int x1, int y1, int x2, int y2, Colour colour);
  void span(int x1, int x2, int y, Colour colour);
  void lineEnd();
  void scrollTextArea();
  void drawGlyph(unsigned char byte);
  void changed() { host_.framebufferChanged(); }
  // A picture was drawn within the box: characters it made unreadable leave the text grid.
  void pictureDrawn(int x1, int y1, int x2, int y2);
  bool legible(int row, int column) const;

  host::Host& host_;
  host::Framebuffer fb_;
  TextGrid text_;
  VideoMode mode_ = VideoMode::Work;
  Colour foreground_ = 15;
  std::int16_t row_ = 1;
  std::int16_t column_ = 1;  // 81: the line is full
  Point last_{320, 175};
};

}  // namespace poplab::console
