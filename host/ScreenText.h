// Text the screen has just shown, told to the host beside the pixels so that a screen reader
// or a speech output can say it (host::Host::screenTextChanged). The console decides when a piece
// of text is complete: a new screen's text once it is drawn, then each line as it is finished.
#pragma once

#include <string>
#include <vector>

namespace poplab::host {

struct ScreenText {
  // True for the first text of a screen just drawn (a new mode, or a picture painted over all
  // the text before): `lines` are then the whole screen's text, top to bottom. False: lines
  // written on the screen since the last report, in the order they were written.
  bool newScreen = false;
  // Of a new screen: its first line with a letter in it (a heading), or empty where it has none.
  std::string title;
  std::vector<std::string> lines;  // UTF-8, without leading or trailing blanks
};

}  // namespace poplab::host
