// The display the user's session names for windows, as the window must know it before starting
// its video: whether there is one at all, and whether an X display is the only one named.
#pragma once

#include <string>

namespace poplab::os {

struct DisplaySession {
  bool named = true;  // false on a bare console: no window can open
  std::string xOnly;  // the X display's name when no other kind is named, else empty
};

DisplaySession displaySession();

}  // namespace poplab::os
