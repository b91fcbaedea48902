/*
 * Runs a program against scripted key events in virtual time: the clock moves only when the
 * program sleeps, so no real time is spent waiting. sleepUntil() jumps to the next deadline or
 * event, and deliverDue() then hands over the keys that have come due. A run that cannot go on,
 * passes its time limit or replaces itself throws Stop, which unwinds the program's stack to the
 * run function that turns it into an Outcome.
 */
#include "platform/headless/HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace poplab::platform {

HeadlessHost::HeadlessHost(double timeOfDay) : timeOfDay_(timeOfDay) {}

void HeadlessHost::keyAt(double t, std::string keyText) {
  if (keyText.empty()) throw std::invalid_argument("empty key text");
  schedule({t, std::move(keyText)});
}

void HeadlessHost::modifierAt(double t) { schedule({t, {}}); }

// The search starts at next_, so delivered events keep their places and an event scripted for a
// past time is the next one due.
void HeadlessHost::schedule(Event event) {
  // In time order; events at the same time keep the order they were scripted in.
  const auto later = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                                      event.at, [](double at, const Event& e) { return at < e.at; });
  events_.insert(later, std::move(event));
}

void HeadlessHost::connect(const host::Framebuffer& framebuffer, host::KeySink& keys) {
  framebuffer_ = &framebuffer;
  host::HostLoop::connect(framebuffer, keys);
}

void HeadlessHost::framebufferChanged() {
  ++changes_;
  host::HostLoop::framebufferChanged();
}

Outcome HeadlessHost::run(console::Console& con, const std::function<host::ProgramEnd()>& routine) {
  return runProgram([&] { return con.run(routine); });
}

Outcome HeadlessHost::runProgram(const std::function<int()>& program) {
  try {
    Outcome o;
    o.kind = Outcome::Kind::Exited;
    o.status = program();
    o.at = now_;
    return o;
  } catch (const Stop& stop) {
    return stop.outcome;
  }
}

Outcome HeadlessHost::run(const std::function<void()>& code) {
  try {
    code();
  } catch (const Stop& stop) {
    return stop.outcome;
  }
  throw std::logic_error("code that never ends returned");
}

bool HeadlessHost::deliverDue() {
  bool wentDown = false;
  while (next_ < events_.size() && events_[next_].at <= now_) {
    keyDown(events_[next_].keyText);
    ++next_;
    wentDown = true;
  }
  return wentDown;
}

// The clock is set before the check, so the outcome tells the time reached, not the limit; landing
// exactly on the limit goes on.
void HeadlessHost::advanceTo(double t) {
  now_ = t;
  if (now_ > timeLimit_) {
    Outcome o;
    o.kind = Outcome::Kind::TimeLimit;
    o.at = now_;
    throw Stop{o};
  }
}

void HeadlessHost::observe() {
  if (observer_) observer_(now_);
}

double HeadlessHost::readClock() {
  observe();
  return host::HostLoop::readClock();
}

bool HeadlessHost::wait(double seconds, bool endOnKeyDown) {
  observe();
  return host::HostLoop::wait(seconds, endOnKeyDown);
}

void HeadlessHost::idle() {
  observe();
  host::HostLoop::idle();
}

double HeadlessHost::timeOfDay() {
  double t = wallStands_ ? timeOfDay_ : timeOfDay_ + now_;
  for (const Stall& step : wallSteps_)
    if (step.at <= now_) t += step.seconds;
  // The added day keeps a sum up to a day below zero in range: -10 becomes 86390.
  return std::fmod(t + 86400.0, 86400.0);
}

void HeadlessHost::sleepUntil(double deadline) {
  // Virtual time jumps to the deadline, or to the next scripted event if that comes first.
  const bool more = next_ < events_.size();
  // A negative deadline means none; with no event left either, nothing could end the sleep.
  if (!more && deadline < 0) {
    Outcome o;
    o.kind = Outcome::Kind::Idle;
    o.at = now_;
    throw Stop{o};
  }
  // Lateness delays the deadline but not events: with deadline 5 and lateness 0.5, an event at 5.2
  // still wakes at 5.2.
  double until = deadline + lateness_;
  if (more && (deadline < 0 || events_[next_].at < until)) until = events_[next_].at;
  until = std::max(now_, until);
  // Each stall counts once, when the sleep reaches it: waking at 5 with a stall of 3 at 4 gives 7,
  // which may reach stalls further down the list.
  for (auto it = stalls_.begin(); it != stalls_.end();) {
    if (it->at <= until) {
      until = std::max(until, it->at + it->seconds);
      it = stalls_.erase(it);
    } else {
      ++it;
    }
  }
  advanceTo(until);
}

int HeadlessHost::probeFile(const std::string& path) {
  const auto it = fileErrors_.find(path);
  return it == fileErrors_.end() ? 0 : it->second;
}

int HeadlessHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  // A scripted error returns as a failed replacement would; success never returns to the caller.
  if (const auto it = execErrors_.find(path); it != execErrors_.end()) return it->second;
  Outcome o;
  o.kind = Outcome::Kind::Replaced;
  o.path = path;
  o.keys = waitingKeys;
  o.at = now_;
  throw Stop{o};
}

}  // namespace poplab::platform
