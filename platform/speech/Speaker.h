// The screen's text said aloud through speech-dispatcher (the service the desktop's screen
// readers speak through), in Russian. A new screen interrupts what is still being said of the
// one before; the lines then written on it are said after it, in turn.
//
// Everything that talks to the service runs on a thread of its own: say() only puts the text
// in a queue, so an absent service, a refused connection or one that hangs never holds up the
// program. Without a connection the text is let go; a later screen tries again, now and then.
#pragma once

#include <functional>
#include <memory>

#include "host/ScreenText.h"

namespace poplab::platform {

class Speaker {
 public:
  // `wanted` is asked once, on the speaking thread, before anything is said: false, and
  // nothing ever is (the thread ends).
  explicit Speaker(std::function<bool()> wanted);
  // Waits a moment for the thread to close its connection; one stuck with a hung service is
  // left to end with the process.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void say(const host::ScreenText& text);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace poplab::platform
