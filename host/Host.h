// What a program needs of the machine it runs on: a display for the framebuffer, key events, a
// clock, waiting, and starting another program in its place. The console talks to this alone;
// every host (the desktop window, the browser page, and the headless host of the tests, the icon
// and the README's pictures) is one HostLoop (host/HostLoop.h) with its own few primitives
// under it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Framebuffer.h"
#include "host/ScreenText.h"

namespace poplab::host {

// Receives key-downs as the host sees them. An empty text is a key that went down but gives no
// key of its own (a modifier alone, a character the code page lacks): it still ends a pause.
class KeySink {
 public:
  virtual void keyDown(std::string_view keyText) = 0;

 protected:
  ~KeySink() = default;
};

// What one clock reading costs: the hosts take this long per reading, so that a calibration
// loop of clock readings counts about 1000 a second on any machine.
inline constexpr double kClockReadSeconds = 0.001;

// The local time of day (seconds since midnight) at one instant of the host's monotonic clock.
struct ClockOrigin {
  double timeOfDay = 0;
  double monotonic = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once, before anything else, by the console that owns the framebuffer and keyboard.
  virtual void connect(const Framebuffer& framebuffer, KeySink& keys) = 0;
  // The framebuffer has changed; the host shows it within one display frame.
  virtual void framebufferChanged() = 0;
  // Text has appeared on the screen (host/ScreenText.h): a host with a screen reader or a speech
  // output passes it on. The pixels have been changed already.
  virtual void screenTextChanged(const ScreenText& text) { (void)text; }
  // The time of day now, with the monotonic clock's reading at that moment: the console reads it
  // once and counts on with readClock(), so that a step of the wall clock bends no run.
  virtual ClockOrigin clockOrigin() = 0;
  // The monotonic clock in seconds. Takes kClockReadSeconds.
  virtual double readClock() = 0;
  // Waits `seconds`, delivering key events meanwhile. With `endOnKeyDown`, any key going down
  // ends the wait early and the result is true.
  virtual bool wait(double seconds, bool endOnKeyDown) = 0;
  // The program found no key waiting: deliver pending events, or rest until some may arrive.
  virtual void idle() = 0;
  // Delivers the key events that have come in, without waiting.
  virtual void deliverPending() = 0;
  // 0 if the file can be opened for reading, else the errno of the failed open.
  // Program files are named "./fleapop": the file of that name beside the running program.
  virtual int probeFile(const std::string& path) = 0;
  // Ends this program and runs the one at `path` in its place, handing it the waiting keys.
  // Called once the program's routine has returned (host/ProgramEnd.h). Returns 0 when the next
  // program will start in its place (the page starts it once this one has returned), or the
  // errno of the system's refusal to run the file, with the display open again for the
  // console's report. Where the process itself is replaced (the desktop), it does not return.
  virtual int replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) = 0;
  // Keys that were still waiting when the previous program handed over to this one.
  virtual std::vector<std::string> handedOverKeys() = 0;
};

}  // namespace poplab::host
