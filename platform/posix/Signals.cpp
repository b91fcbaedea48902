#include "platform/os/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <utility>

#include "platform/posix/SignalsAtExec.h"

namespace poplab::os {

namespace {
volatile std::sig_atomic_t gSignal = 0;
int gPipe[2] = {-1, -1};  // the handler writes a byte, the wait polls the other end
sigset_t gCaught;         // the signals this program catches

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
  sigaddset(&gCaught, sig);
}
}  // namespace

void catchSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  sigemptyset(&gCaught);
  catchUnlessIgnored(SIGINT);
  catchUnlessIgnored(SIGTERM);
  catchUnlessIgnored(SIGHUP);
  sigprocmask(SIG_UNBLOCK, &gCaught, nullptr);
}

Waitable signalWaitable() { return gPipe[0]; }

int caughtSignal() { return gSignal; }

// Blocked, so that one coming stays pending.
void holdSignals() { sigprocmask(SIG_BLOCK, &gCaught, nullptr); }

int heldSignal() {
  if (gSignal) return gSignal;
  sigset_t held;
  sigpending(&held);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP})
    if (sigismember(&gCaught, sig) && sigismember(&held, sig)) return sig;
  return 0;
}

std::thread threadWithoutSignals(std::function<void()> body) {
  // The new thread starts with the signal mask of the one that makes it.
  sigset_t mask, old;
  sigemptyset(&mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&mask, sig);
  pthread_sigmask(SIG_BLOCK, &mask, &old);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

void releaseSignalsForExec() {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP})
    if (sigismember(&gCaught, sig)) std::signal(sig, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &gCaught, nullptr);
}

}  // namespace poplab::os
