#include "platform/posix/SignalWake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace poplab::platform::signals {

namespace {
volatile std::sig_atomic_t gSignal = 0;
int gPipe[2] = {-1, -1};

extern "C" void onSignal(int sig) {
  gSignal = sig;
  const int saved = errno;
  const char byte = 1;
  if (gPipe[1] >= 0) {
    // A full pipe already wakes the wait.
    const ssize_t written = ::write(gPipe[1], &byte, 1);
    static_cast<void>(written);
  }
  errno = saved;
}

void catchUnlessIgnored(int sig) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}
}  // namespace

void install() {
  std::signal(SIGPIPE, SIG_IGN);
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  catchUnlessIgnored(SIGINT);
  catchUnlessIgnored(SIGTERM);
}

int wakeFd() { return gPipe[0]; }

int pending() { return gSignal; }

}  // namespace poplab::platform::signals
