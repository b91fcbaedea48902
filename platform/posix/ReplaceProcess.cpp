#include "platform/os/ReplaceProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/Signals.h"
#include "platform/posix/SignalsAtExec.h"

namespace poplab::os {

namespace {

// execve() takes the old program's address space apart before the next program runs: about 3 ms
// for a program with a window and its libraries, most of what a hand-over is slower by than a
// fresh start. A process that shares the address space (a keeper) holds it past the exec and
// lets it go afterwards, beside the next program. The keeper is a grandchild whose parent has
// already exited, so the next program never has a child it did not start.
//
// Both helpers run in the shared address space on stacks of their own, with the parent's thread
// pointer (its errno, its sanitizer state): they make system calls and no library call that keeps
// state. Only a failing call writes errno: the keeper's read of its own pipe end cannot fail, and
// the middle one runs while the parent waits for it.
constexpr std::size_t kStackSize = 64 * 1024;
int gReadEnd = -1;
int gWriteEnd = -1;
char* gKeeperStack = nullptr;
sigset_t gAllSignals;
// Where close_range is missing (kernels before 5.9), files are closed one by one up to here, in
// a fraction of a millisecond: the launcher has far fewer open, and any above would be held only
// until the keeper ends, just after the exec.
constexpr int kCloseOneByOneBelow = 1024;

[[gnu::no_sanitize_address]] int keep(void*) {
  const int fd = gReadEnd;
  char byte;
  // The write end closes with the exec (or by hand when the exec fails).
  while (syscall(SYS_read, fd, &byte, 1) > 0) {
  }
  syscall(SYS_exit, 0);
  return 0;
}

[[gnu::no_sanitize_address]] int startKeeper(void*) {
  // No signal reaches the helpers: neither runs a handler of the program's in its memory.
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &gAllSignals, nullptr, _NSIG / 8);
  // Only the pipe's read end stays open: the window's connection and every other file close
  // with the exec exactly as without the keeper. The write end is closed first and for sure,
  // or the keeper would wait for ever.
  syscall(SYS_close, gWriteEnd);
  const bool below =
      gReadEnd == 0 || syscall(SYS_close_range, 0U, static_cast<unsigned>(gReadEnd - 1), 0U) == 0;
  const bool above = syscall(SYS_close_range, static_cast<unsigned>(gReadEnd + 1), ~0U, 0U) == 0;
  if (!below || !above)
    for (int fd = 0; fd < kCloseOneByOneBelow; ++fd)
      if (fd != gReadEnd) syscall(SYS_close, fd);
  clone(keep, gKeeperStack + kStackSize, CLONE_VM | SIGCHLD, nullptr);
  syscall(SYS_exit, 0);
  return 0;
}

// Starts the keeper; returns the pipe end to close if the exec fails (-1: no keeper, the exec
// then takes the address space apart itself).
int startLateRelease() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  void* stacks =
      mmap(nullptr, 2 * kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stacks == MAP_FAILED) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  char* middleStack = static_cast<char*>(stacks);
  sigfillset(&gAllSignals);
  gReadEnd = fds[0];
  gWriteEnd = fds[1];
  gKeeperStack = middleStack + kStackSize;
  const pid_t middle = clone(startKeeper, middleStack + kStackSize, CLONE_VM | SIGCHLD, nullptr);
  if (middle < 0) {
    close(fds[0]);
    close(fds[1]);
    munmap(stacks, 2 * kStackSize);
    return -1;
  }
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  // The keeper's stack stays mapped: after a refused exec it may still be on it.
  munmap(middleStack, kStackSize);
  return fds[1];
}

}  // namespace

int replaceProcess(const std::string& file, const std::string& name, const EnvironmentEntry& entry) {
  setenv(entry.name.c_str(), entry.value.c_str(), 1);
  char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
  const int keeper = startLateRelease();
  releaseSignalsForExec();
  execv(file.c_str(), argv);
  const int error = errno;
  catchSignals();
  if (keeper >= 0) close(keeper);
  unsetenv(entry.name.c_str());
  return error;
}

}  // namespace poplab::os
