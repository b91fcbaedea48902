/*
 * Keeps the typed characters of the screen and works out which of them still have to be reported.
 * Writing marks a span of its row as pending, and take() turns pending rows into UTF-8 lines and
 * clears the marks. A count of non-blank cells lets erase() notice when the last character goes,
 * which makes the next report a new screen.
 */
#include "console/TextGrid.h"

#include <algorithm>
#include <vector>

#include "console/Cp866.h"

namespace poplab::console {

void TextGrid::clear() {
  rows_ = {};
  filled_ = 0;
  newScreen_ = true;
}

void TextGrid::put(int row, int column, unsigned char byte, std::uint8_t colour) {
  Row& r = rows_[row - 1];
  Cell& c = r.cells[column - 1];
  // Taking the old character out before counting the new one keeps filled_ exact: a letter over a
  // letter nets zero.
  if (c.byte != ' ') --filled_;
  c = {byte, colour};
  if (byte != ' ') ++filled_;
  const int i = column - 1;
  if (!r.pending) {
    r.pending = true;
    r.first = r.last = i;
    // The order is fixed by the first write since the row was last told; later writes only widen
    // the span.
    r.order = ++writes_;
  } else {
    r.first = std::min(r.first, i);
    r.last = std::max(r.last, i);
  }
}

void TextGrid::erase(int row, int column) {
  Cell& c = rows_[row - 1].cells[column - 1];
  if (c.byte == ' ') return;
  c = {};
  if (--filled_ > 0) return;
  // A picture now covers everything that was written: what comes next is a new screen, and
  // nothing of the old one is left to tell.
  newScreen_ = true;
  for (Row& r : rows_) r.pending = false;
}

void TextGrid::scroll() {
  for (const Cell& c : rows_[0].cells)
    if (c.byte != ' ') --filled_;
  // Whole rows move, so a pending span and its order travel with their characters.
  std::move(rows_.begin() + 1, rows_.begin() + (kRows - 1), rows_.begin());
  rows_[kRows - 2] = {};
}

std::string TextGrid::text(const Row& row, int first, int last) const {
  while (first <= last && row.cells[first].byte == ' ') ++first;
  while (last >= first && row.cells[last].byte == ' ') --last;
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += static_cast<char>(row.cells[i].byte);
  return bytes;
}

std::string TextGrid::rowText(int row) const { return text(rows_[row - 1], 0, kColumns - 1); }

bool TextGrid::isLetterOrDigit(unsigned char byte) {
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
    return true;
  // The gap from 0xB0 to 0xDF holds box-drawing and shading characters.
  return (byte >= 0x80 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xF7);  // Cyrillic letters
}

std::optional<host::ScreenText> TextGrid::take(bool all, int cursorRow) {
  std::vector<int> ready;
  for (int i = 0; i < kRows; ++i)
    if (rows_[i].pending && (all || i + 1 != cursorRow)) ready.push_back(i);
  if (ready.empty()) return std::nullopt;
  // A new screen reads top to bottom; lines added to a screen are told in the order written.
  if (!newScreen_)
    std::sort(ready.begin(), ready.end(), [this](int a, int b) { return rows_[a].order < rows_[b].order; });

  host::ScreenText told;
  told.newScreen = newScreen_;
  for (const int i : ready) {
    Row& r = rows_[i];
    r.pending = false;
    // If only columns 8 and 9 of "Count: 12" were rewritten, a later report says "12", a new
    // screen the whole row.
    const std::string bytes = newScreen_ ? text(r, 0, kColumns - 1) : text(r, r.first, r.last);
    if (std::none_of(bytes.begin(), bytes.end(),
                     [](char b) { return isLetterOrDigit(static_cast<unsigned char>(b)); }))
      continue;
    if (newScreen_ && told.title.empty() && std::any_of(bytes.begin(), bytes.end(), [](char b) {
          const auto u = static_cast<unsigned char>(b);
          return isLetterOrDigit(u) && !(u >= '0' && u <= '9');
        }))
      told.title = cp866::toUtf8(bytes);
    told.lines.push_back(cp866::toUtf8(bytes));
  }
  // With nothing told, newScreen_ stays set for the next call.
  if (told.lines.empty()) return std::nullopt;
  newScreen_ = false;
  return told;
}

}  // namespace poplab::console
