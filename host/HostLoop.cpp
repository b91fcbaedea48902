#include "host/HostLoop.h"

namespace poplab::host {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A wait that begins this soon after the last one ended continues its schedule...
constexpr double kChainGapSeconds = 0.05;
// ...unless the schedule is this far behind: a wake-up that late (a stopped process, a
// suspended machine, a page frozen in a background tab) is not made up, or the typing and the
// samples that were due would all come at once.
constexpr double kCatchUpSeconds = 0.25;

}  // namespace

void HostLoop::connect(const Framebuffer& framebuffer, KeySink& keys) {
  fb_ = &framebuffer;
  keys_ = &keys;
  presentNow();
}

void HostLoop::framebufferChanged() {
  const double t = now();
  if (!dirty_) dirtySince_ = t;
  dirty_ = true;
  // A long drawing stretch still shows, and the host still answers, once a frame; a quick one
  // (a mode change and the new background) shows whole at the next wait, without a flash between.
  if (t - dirtySince_ >= kFrameSeconds) {
    pollEvents();
    presentNow();
  }
}

double HostLoop::readClock() {
  HostLoop::wait(kClockReadSeconds, false);
  return now();
}

bool HostLoop::wait(double seconds, bool endOnKeyDown) {
  // Sleeps end late (a few ms on a busy desktop or in a page). Waits that follow one another
  // therefore count from where the last one was due to end, not from when it did: a little
  // lateness is made up by the next, so the typing pace, the calibration and a run of samples
  // keep to the clock. Far behind, the schedule starts again from now.
  const double t = now();
  const bool continues =
      chainEnd_ >= 0 && t - lastReturn_ < kChainGapSeconds && t - chainEnd_ <= kCatchUpSeconds;
  const double start = continues ? chainEnd_ : t;
  const double deadline = start + seconds;
  // Keys that went down before the wait began are queued but do not end it.
  pollEvents();
  keyWentDown_ = false;
  bool byKey = false;
  for (;;) {
    presentIfDirty();
    // Events that came while presenting.
    pollEvents();
    if (endOnKeyDown && keyWentDown_) {
      byKey = true;
      break;
    }
    if (deadline - now() <= 0) break;
    sleepUntil(deadline);
  }
  lastReturn_ = now();
  chainEnd_ = byKey ? lastReturn_ : deadline;
  return byKey;
}

void HostLoop::idle() {
  chainEnd_ = -1;
  keyWentDown_ = false;
  presentIfDirty();
  if (pollEvents()) return;
  // Nothing to do until an event comes: no periodic wake-up.
  sleepUntil(-1);
  pollEvents();
}

void HostLoop::keyDown(std::string_view keyText) {
  keyWentDown_ = true;
  if (keys_) keys_->keyDown(keyText);
}

void HostLoop::presentNow() {
  if (!fb_) return;
  dirty_ = false;
  present(*fb_);
}

void HostLoop::presentIfDirty() {
  if (dirty_) presentNow();
}

}  // namespace poplab::host
