/*
 * Turns signals into a flag and a byte in a pipe, so that a poll wakes and pending() tells which
 * one came. install() must run first: it makes the pipe and fills gCaught, the set the hand-over
 * functions work on.
 */
#include "platform/posix/SignalWake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace poplab::platform::signals {

namespace {
volatile std::sig_atomic_t gSignal = 0;
int gPipe[2] = {-1, -1};
sigset_t gCaught;  // the signals this program catches

extern "C" void onSignal(int sig) {
  gSignal = sig;
  const int saved = errno;
  const char byte = 1;
  if (gPipe[1] >= 0) {
    // A full pipe already wakes the wait.
    const ssize_t written = ::write(gPipe[1], &byte, 1);
    static_cast<void>(written);
  }
  // The write may change errno, which the interrupted code may be about to read.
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

void install() {
  std::signal(SIGPIPE, SIG_IGN);
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  sigemptyset(&gCaught);
  catchUnlessIgnored(SIGINT);
  catchUnlessIgnored(SIGTERM);
  catchUnlessIgnored(SIGHUP);
  // A blocked mask survives exec, so one inherited from the parent would keep these signals from
  // the handler.
  sigprocmask(SIG_UNBLOCK, &gCaught, nullptr);
}

int wakeFd() { return gPipe[0]; }

int pending() { return gSignal; }

void hold() { sigprocmask(SIG_BLOCK, &gCaught, nullptr); }

int heldPending() {
  if (gSignal) return gSignal;
  sigset_t held;
  sigpending(&held);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP})
    if (sigismember(&gCaught, sig) && sigismember(&held, sig)) return sig;
  return 0;
}

void releaseForExec() {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP})
    if (sigismember(&gCaught, sig)) std::signal(sig, SIG_DFL);
  // Unblocked only after the defaults are set; otherwise a held signal would run the handler and
  // not end the process.
  sigprocmask(SIG_UNBLOCK, &gCaught, nullptr);
}

}  // namespace poplab::platform::signals
