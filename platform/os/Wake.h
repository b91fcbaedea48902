// Sleeping until one of several things is ready: the display's connection, a signal, a worker
// thread's result. A sleep with nothing to wake it costs nothing: no periodic wake-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace poplab::os {

// What a sleep can wait on: a file descriptor on POSIX systems (a handle where there are no file
// descriptors to wait on).
using Waitable = std::intptr_t;
inline constexpr Waitable kNoWaitable = -1;
inline constexpr std::size_t kMaxWaitables = 8;

// Sleeps until one of `sources` (the first kMaxWaitables) is ready to be read, or `seconds` have
// passed (< 0: no limit). kNoWaitable among them is left out.
void sleepUntilReady(std::span<const Waitable> sources, double seconds);

// A wake-up one thread gives another: after ring(), waitable() stays ready until clear().
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // From any thread; never blocks.
  void ring();
  void clear();
  // kNoWaitable if the system gave nothing to wait on (then look often).
  Waitable waitable() const { return readable_; }

 private:
  Waitable readable_ = kNoWaitable;
  Waitable writable_ = kNoWaitable;  // where ring() writes, when it is another than readable_
  // Set by each ring: a clear() with nothing rung since the last one asks the system nothing
  // (it is called on every look at the events, many times a second while the memo types).
  std::atomic<bool> rung_{false};
};

}  // namespace poplab::os
