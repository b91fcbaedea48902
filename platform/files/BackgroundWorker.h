// Work kept off the program's own thread, so that a slow or stalled disk (a network home, a USB
// stick, a frozen file system) never holds up the program's pauses or its window: one thread
// does the jobs in the order they were asked. What the jobs hand back waits in WorkerResults
// until the owner's thread takes it, with a wake-up (os::Wakeup) the owner's sleep can wait on.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/Wake.h"

namespace poplab::platform {

class BackgroundWorker {
 public:
  static constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

  BackgroundWorker();
  // finish(kNoDeadline): what was asked is done before the worker goes.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Queues `job` behind the jobs asked before it and returns at once. The thread starts with
  // the first job; SIGINT, SIGTERM and SIGHUP are never taken on it.
  void post(std::function<void()> job);

  // How the work ends: waits up to `seconds` for every job asked so far; true when all are done.
  // Otherwise the job still running (a stalled disk) and those behind it are left to go on until
  // the process ends, so they must own what they use; jobs asked from then on get a new thread.
  bool finish(double seconds);

 private:
  struct State;  // shared with the thread, which outlives the worker when a job is left behind
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

// What a worker's jobs hand back, put from any thread and taken on the owner's. Jobs hold it by
// a shared_ptr: a job left behind at the end still has somewhere to put its result.
template <class T>
class WorkerResults {
 public:
  void put(T result) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(result));
    wake_.ring();
  }
  // Ready while results wait; kNoWaitable if the system gave nothing to wait on (then look often).
  os::Waitable waitable() const { return wake_.waitable(); }
  // What was put since the last look, oldest first.
  std::vector<T> take() {
    // Cleared under the lock it is rung under: a ready wake-up always means a result.
    std::lock_guard lock(mutex_);
    wake_.clear();
    return std::exchange(items_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
  os::Wakeup wake_;
};

}  // namespace poplab::platform
