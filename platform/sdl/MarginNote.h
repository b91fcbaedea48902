// A short message shown outside the picture, in the black margin beside it (fullscreen on a
// wide screen): where the window's title, which says it otherwise, cannot be seen. Drawn with
// the console's own 8x14 glyphs, white, as large as lets every word fit on its line; never over
// the picture, and not at all where no margin can hold it.
#pragma once

#include <string>
#include <vector>

namespace poplab::platform {

struct NoteRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct NoteLayout {
  int x = 0, y = 0;                // the first line's top left corner
  int scale = 1;                   // each glyph pixel a scale x scale square
  int lineHeight = 0;              // from one line's top to the next's
  std::vector<std::string> lines;  // code page 866; empty: no room for the note
};

// Where the note `text` (code page 866) goes in a surface of `width` x `height` whose picture
// stands at `picture`: the margin to its right, else the one below it.
NoteLayout layoutMarginNote(int width, int height, NoteRect picture, const std::string& text);

}  // namespace poplab::platform
