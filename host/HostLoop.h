// The timing rules every host follows, written once: how a wait sleeps and ends, how a key ends
// it, what a clock reading costs, when a changed framebuffer is shown, and how a program that
// finds no key rests. A host derives from this and supplies only what differs between machines:
// its monotonic clock, a sleep until a deadline or an event, the events that came, the showing
// of the framebuffer, and the start of another program (replaceWith, exit).
//
// Invariants: a changed framebuffer is shown at the next wait, idle or clock reading, and at
// least once a frame while the program draws without waiting; a key that went down before a
// wait began is queued but does not end it; an idle program sleeps without a deadline.
#pragma once

#include <string_view>

#include "host/Host.h"

namespace poplab::host {

class HostLoop : public Host {
 public:
  void connect(const Framebuffer& framebuffer, KeySink& keys) override;
  void framebufferChanged() override;
  ClockOrigin clockOrigin() override { return {timeOfDay(), now()}; }
  double readClock() override;
  bool wait(double seconds, bool endOnKeyDown) override;
  void idle() override;
  void deliverPending() override { pollEvents(); }

 protected:
  // Monotonic seconds.
  virtual double now() = 0;
  // Local time of day in seconds since midnight.
  virtual double timeOfDay() = 0;
  // Sleeps until `deadline` (now() seconds; < 0: none) or until events may have come; may
  // return early for reasons of its own.
  virtual void sleepUntil(double deadline) = 0;
  // Handles every event that has come, passing keys to keyDown(); true if there was any.
  virtual bool pollEvents() = 0;
  // Shows the framebuffer.
  virtual void present(const Framebuffer& framebuffer) = 0;

  // A key went down: `keyText` as KeySink takes it.
  void keyDown(std::string_view keyText);
  // The picture must be drawn again at the next chance (the window was exposed or resized).
  void redrawSoon() { dirty_ = true; }
  const Framebuffer* currentFramebuffer() const { return fb_; }

 private:
  void presentNow();
  void presentIfDirty();

  const Framebuffer* fb_ = nullptr;
  KeySink* keys_ = nullptr;
  bool keyWentDown_ = false;
  bool dirty_ = true;
  double dirtySince_ = 0;  // the first change not shown yet
  // Waits that follow one another keep one schedule (see wait()).
  double chainEnd_ = -1, lastReturn_ = -1;
};

}  // namespace poplab::host
