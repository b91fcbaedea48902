/*
 * Runs posted jobs one after another on a single thread that shares a mutex-guarded state with the
 * owner. post() queues and wakes, work() runs each job with the lock released, and finish() waits
 * for the queue to empty, then joins the thread or leaves it behind. One condition variable serves
 * both sides, so each wait checks its own predicate.
 */
#include "platform/files/BackgroundWorker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>

#include "platform/os/Signals.h"

namespace poplab::platform {

struct BackgroundWorker::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool busy = false, stopping = false;
};

BackgroundWorker::BackgroundWorker() : state_(std::make_shared<State>()) {}

BackgroundWorker::~BackgroundWorker() { finish(kNoDeadline); }

void BackgroundWorker::post(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  // The thread holds its own share of the state, not `this`, so it can outlive the worker.
  if (!thread_.joinable()) thread_ = os::threadWithoutSignals([state = state_] { work(state); });
  state_->changed.notify_all();
}

void BackgroundWorker::work(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
    // Stopping, it still does every job asked before it goes.
    if (state->jobs.empty()) return;
    std::function<void()> job = std::move(state->jobs.front());
    state->jobs.pop_front();
    state->busy = true;
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before it counts as done
    lock.lock();
    state->busy = false;
    state->changed.notify_all();
  }
}

bool BackgroundWorker::finish(double seconds) {
  std::unique_lock lock(state_->mutex);
  const auto idle = [&] { return state_->jobs.empty() && !state_->busy; };
  bool done = true;
  // Infinity fits no clock duration, so it takes the plain wait below; a negative time only
  // checks.
  if (std::isfinite(seconds)) {
    done = state_->changed.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)), idle);
  } else {
    state_->changed.wait(lock, idle);
  }
  state_->stopping = true;
  state_->changed.notify_all();
  lock.unlock();
  if (thread_.joinable()) {
    if (done) {
      thread_.join();
    } else {
      thread_.detach();  // it keeps its share of the state
    }
  }
  if (done) {
    state_->stopping = false;
  } else {
    // The old state stays stopping for the detached thread, which still drains its queue; later
    // jobs need a fresh one.
    state_ = std::make_shared<State>();
  }
  return done;
}

}  // namespace poplab::platform
