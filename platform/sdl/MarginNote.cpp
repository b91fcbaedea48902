#include "platform/sdl/MarginNote.h"

#include <algorithm>

namespace poplab::platform {

namespace {

constexpr int kCellWidth = 8, kCellHeight = 14;
constexpr int kPadding = 8;  // between the note and the picture or the screen's edge
constexpr int kLargest = 3;  // glyphs at most three times their size
constexpr int kLineGap = 1;  // glyph pixels between lines

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// The words in lines of at most `columns` characters; a word longer than a line is cut when
// `cutWords`, else there are no lines.
std::vector<std::string> wrap(const std::string& text, std::size_t columns, bool cutWords) {
  std::vector<std::string> lines;
  if (columns == 0) return lines;
  std::string line;
  for (std::string word : words(text)) {
    if (word.size() > columns && !cutWords) return {};
    if (!line.empty() && line.size() + 1 + word.size() <= columns) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (word.size() > columns) {
      lines.push_back(word.substr(0, columns));
      word.erase(0, columns);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

NoteLayout layoutMarginNote(int width, int height, NoteRect picture, const std::string& text) {
  const NoteRect margins[] = {
      {picture.x + picture.w, 0, width - picture.x - picture.w, height},  // to the right
      {0, picture.y + picture.h, width, height - picture.y - picture.h},  // below
  };
  for (const bool cutWords : {false, true}) {
    // Words cut only at the smallest size, where the most of each fits on a line.
    for (int scale = cutWords ? 1 : kLargest; scale >= 1; --scale) {
      for (const NoteRect& m : margins) {
        const int columns = (m.w - 2 * kPadding) / (kCellWidth * scale);
        const int lineHeight = (kCellHeight + kLineGap) * scale;
        const int rows = (m.h - 2 * kPadding + kLineGap * scale) / lineHeight;
        if (columns <= 0 || rows <= 0) continue;
        std::vector<std::string> lines = wrap(text, static_cast<std::size_t>(columns), cutWords);
        if (lines.empty() || static_cast<int>(lines.size()) > rows) continue;
        // In the middle of the margin's height, from its inner edge.
        const int blockHeight = static_cast<int>(lines.size()) * lineHeight - kLineGap * scale;
        NoteLayout layout;
        layout.x = m.x + kPadding;
        layout.y = m.y + std::max(kPadding, (m.h - blockHeight) / 2);
        layout.scale = scale;
        layout.lineHeight = lineHeight;
        layout.lines = std::move(lines);
        return layout;
      }
    }
  }
  return {};
}

}  // namespace poplab::platform
