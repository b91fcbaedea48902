// The characters the screen has drawn, kept beside its pixels: one code page 866 byte and its
// colour for each cell of the 80 by 25 grid, and which text has not been told to the host yet.
//
// A line is complete once the cursor has left its row (text written since then is still being
// typed) or when the program waits; take() gives what is complete, as host::ScreenText. Cells are
// emptied when a picture is drawn over their character, so the grid holds what a person can read
// on the screen; once a picture has covered all the text, what follows is a new screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/ScreenText.h"

namespace poplab::console {

class TextGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Empties every cell: the next text is a new screen's.
  void clear();
  // `row` 1-25, `column` 1-80. A blank empties the cell.
  void put(int row, int column, unsigned char byte, std::uint8_t colour);
  // Empties one cell whose character a picture has covered.
  void erase(int row, int column);
  // Rows 1-24 move up one; row 24 is left empty, row 25 stays.
  void scroll();

  // The byte in a cell (a blank where it is empty) and the colour it was drawn in.
  unsigned char at(int row, int column) const { return cell(row, column).byte; }
  std::uint8_t colourAt(int row, int column) const { return cell(row, column).colour; }
  // A row's characters, code page 866, without leading or trailing blanks.
  std::string rowText(int row) const;

  // The text not told yet: with `all`, every row written; else only the rows the cursor (on
  // `cursorRow`) has left. Lines with no letter or digit (rules of full stops) are left out.
  // Empty when there is nothing to tell.
  std::optional<host::ScreenText> take(bool all, int cursorRow);

  // Whether a code page 866 byte is a letter or a digit.
  static bool isLetterOrDigit(unsigned char byte);

 private:
  struct Cell {
    unsigned char byte = ' ';
    std::uint8_t colour = 0;
  };
  struct Row {
    std::array<Cell, kColumns> cells{};
    // Written since last told: the columns (0-based) from `first` to `last`, and when.
    bool pending = false;
    int first = 0, last = 0;
    unsigned long order = 0;
  };

  const Cell& cell(int row, int column) const { return rows_[row - 1].cells[column - 1]; }
  std::string text(const Row& row, int first, int last) const;

  std::array<Row, kRows> rows_{};
  int filled_ = 0;  // cells holding a character
  bool newScreen_ = true;
  unsigned long writes_ = 0;
};

}  // namespace poplab::console
