// What of a screen's text is worth saying aloud: its lines without the frames and bars drawn
// with characters (a screen reader would name every one of them), and without the lines that
// hold nothing else.
#pragma once

#include <string>
#include <vector>

namespace poplab::platform {

// The lines (UTF-8) as one text to speak, a line break between lines, a word hyphenated across
// two lines made whole again; empty if none is left.
std::string spokenText(const std::vector<std::string>& lines);

// Whether `text` ends in the first half of a hyphenated word ("но-"): the rest is on the next
// line.
bool endsInBrokenWord(const std::string& text);

}  // namespace poplab::platform
