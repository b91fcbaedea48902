// Helpers for looking at the screen as a person would: the text a row shows, pixel counts.
#pragma once

#include <string>

#include "console/Cp866.h"
#include "console/Screen.h"
#include "host/Framebuffer.h"

namespace poplab::test {

// Code page 866 bytes of a UTF-8 literal.
inline std::string cp(std::string_view utf8) { return cp866::fromUtf8(utf8); }

// The text shown in `length` cells from (row, column), read back by matching each cell against
// the glyph table, as UTF-8. A cell that matches no glyph reads as '?'. Glyph pixels are those
// of an index other than 0 (text is drawn in the foreground on index 0).
std::string textAt(const host::Framebuffer& fb, console::VideoMode mode, int row, int column, int length);
// How a text reads back through textAt: characters whose glyphs look the same (Latin and
// Cyrillic A, say) read as the same one. Compare textAt with this.
std::string asShown(console::VideoMode mode, std::string_view utf8);
// The whole row, trailing blanks removed.
std::string rowText(const host::Framebuffer& fb, console::VideoMode mode, int row);
// The row as a person reads it where pictures are drawn too: each cell read in any one colour
// other than the background's (a frame's line beside a digit does not hide it), a cell that reads
// as no glyph in any colour as a blank. Leading and trailing blanks removed.
std::string readableRow(const host::Framebuffer& fb, console::VideoMode mode, int row);

// Pixels of the given stored index within the rectangle, both corners included.
int countIndex(const host::Framebuffer& fb, int x0, int y0, int x1, int y1, int index);

}  // namespace poplab::test
