#include "platform/speech/SpokenText.h"

#include <cstddef>

namespace poplab::platform {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Box drawing and blocks (U+2500-U+259F), the bullet operator U+2219 and the black square
// U+25A0: the characters the screens draw frames, bars and dots with.
bool isDrawing(const std::string& s, std::size_t i, std::size_t n) {
  if (n != 3 || static_cast<unsigned char>(s[i]) != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
  return (b1 >= 0x94 && b1 <= 0x96) || (b1 == 0x88 && b2 == 0x99) || (b1 == 0x96 && b2 == 0xA0);
}

// A Latin or Cyrillic letter or a digit.
bool isWordCharacter(const std::string& s, std::size_t i, std::size_t n) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (n == 1) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return n == 2 && (c == 0xD0 || c == 0xD1);
}

}  // namespace

bool endsInBrokenWord(const std::string& text) {
  if (text.size() < 2 || text.back() != '-') return false;
  // The character before the hyphen: one byte, or the two of a Cyrillic letter.
  const std::size_t end = text.size() - 1;
  if (isWordCharacter(text, end - 1, 1)) return !(text[end - 1] >= '0' && text[end - 1] <= '9');
  return end >= 2 && isWordCharacter(text, end - 2, 2);
}

std::string spokenText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    std::string kept;
    bool hasWord = false;
    bool gap = false;  // a space is due before the next character kept
    for (std::size_t i = 0; i < line.size();) {
      std::size_t n = sequenceLength(static_cast<unsigned char>(line[i]));
      if (i + n > line.size()) n = line.size() - i;
      if (line[i] == ' ' || isDrawing(line, i, n)) {
        gap = !kept.empty();
      } else {
        if (gap) kept += ' ';
        gap = false;
        kept.append(line, i, n);
        hasWord = hasWord || isWordCharacter(line, i, n);
      }
      i += n;
    }
    if (!hasWord) continue;
    if (endsInBrokenWord(text))
      text.pop_back();
    else if (!text.empty())
      text += '\n';
    text += kept;
  }
  return text;
}

}  // namespace poplab::platform
