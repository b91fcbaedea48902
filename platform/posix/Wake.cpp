#include "platform/os/Wake.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace poplab::os {

void sleepUntilReady(std::span<const Waitable> sources, double seconds) {
  // poll() passes over a negative descriptor: kNoWaitable needs no sorting out.
  pollfd fds[kMaxWaitables];
  const std::size_t n = std::min(sources.size(), kMaxWaitables);
  for (std::size_t i = 0; i < n; ++i) fds[i] = {static_cast<int>(sources[i]), POLLIN, 0};
  timespec timeout{};
  if (seconds >= 0) {
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
  }
  ppoll(fds, n, seconds < 0 ? nullptr : &timeout, nullptr);
}

Wakeup::Wakeup() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readable_ = fds[0];
  writable_ = fds[1];
}

Wakeup::~Wakeup() {
  if (readable_ >= 0) ::close(static_cast<int>(readable_));
  if (writable_ >= 0) ::close(static_cast<int>(writable_));
}

void Wakeup::ring() {
  if (writable_ < 0) return;
  const char byte = 1;
  const ssize_t written = ::write(static_cast<int>(writable_), &byte, 1);  // a full pipe wakes already
  static_cast<void>(written);
  // After the byte: a clear() that sees the flag drains what was written before it.
  rung_.store(true);
}

void Wakeup::clear() {
  // A ring that has written but not yet set the flag is drained by the next clear().
  if (!rung_.exchange(false)) return;
  char drain[64];
  while (readable_ >= 0 && ::read(static_cast<int>(readable_), drain, sizeof drain) > 0) {
  }
}

}  // namespace poplab::os
