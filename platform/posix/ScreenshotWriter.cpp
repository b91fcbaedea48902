/*
 * Queues pictures for one worker thread and hands the outcomes back through a list and a pipe.
 * save() adds a job and starts the thread on first need, work() takes jobs oldest first, and
 * takeResults() collects what is done. The mutex guards the queue, the results and both flags; it
 * is released while a file is written, so a slow folder blocks neither of the callers.
 */
#include "platform/posix/ScreenshotWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace poplab::platform {

ScreenshotWriter::State::State() {
  // Non-blocking, so that a full pipe cannot stall the thread while it holds the mutex, and the
  // draining read stops once the pipe is empty.
  if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) pipe[0] = pipe[1] = -1;
}

ScreenshotWriter::State::~State() {
  for (const int fd : pipe)
    if (fd >= 0) close(fd);
}

ScreenshotWriter::ScreenshotWriter() : state_(std::make_shared<State>()) {}

ScreenshotWriter::~ScreenshotWriter() { finish(0); }

void ScreenshotWriter::save(const host::Framebuffer& framebuffer, std::string folder, std::string program,
                            std::time_t when) {
  std::lock_guard lock(state_->mutex);
  if (state_->stopping) return;
  state_->jobs.push_back({framebuffer, std::move(folder), std::move(program), when});
  if (!worker_.joinable()) worker_ = std::thread(work, state_);
  state_->changed.notify_all();
}

void ScreenshotWriter::work(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
    // Stopping alone does not end the thread: jobs still queued are saved first.
    if (state->jobs.empty()) return;
    Job job = std::move(state->jobs.front());
    state->jobs.pop_front();
    // Set before unlocking: the queue may be empty now, and finish() would otherwise take the
    // writer for idle.
    state->busy = true;
    lock.unlock();
    ScreenshotResult result = saveScreenshot(job.framebuffer, job.folder, job.program, job.when);
    lock.lock();
    state->busy = false;
    state->done.push_back({std::move(job.folder), std::move(result)});
    if (state->pipe[1] >= 0) {
      // A full pipe already wakes the reader.
      const char byte = 1;
      const ssize_t written = ::write(state->pipe[1], &byte, 1);
      static_cast<void>(written);
    }
    state->changed.notify_all();
  }
}

std::vector<ScreenshotWriter::Done> ScreenshotWriter::takeResults() {
  // Emptied under the lock the writer writes it under: a byte in the pipe always means a result.
  std::lock_guard lock(state_->mutex);
  if (state_->pipe[0] >= 0) {
    char bytes[64];
    while (::read(state_->pipe[0], bytes, sizeof bytes) > 0) {
    }
  }
  std::vector<Done> out = std::move(state_->done);
  state_->done.clear();
  return out;
}

void ScreenshotWriter::finish(double seconds) {
  std::unique_lock lock(state_->mutex);
  // With 0 seconds, as from the destructor, the condition is still checked, so an idle thread is
  // joined.
  const bool idle = state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                             [&] { return state_->jobs.empty() && !state_->busy; });
  state_->stopping = true;
  state_->changed.notify_all();
  lock.unlock();
  if (worker_.joinable()) {
    if (idle) {
      worker_.join();
    } else {
      worker_.detach();  // it keeps its share of the state
    }
  }
  // Saves asked for later (a report shown after the window closed) start afresh.
  if (idle) {
    state_->stopping = false;
  } else {
    // Results of the detached thread go to the old state and no longer reach takeResults();
    // wakeFd() must be asked again.
    state_ = std::make_shared<State>();
  }
}

}  // namespace poplab::platform
