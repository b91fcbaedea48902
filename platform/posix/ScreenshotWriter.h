// Screenshots saved on a thread of their own: a slow or stalled pictures folder (a network home,
// a USB stick, a frozen file system) never holds up the program's pauses or its window. Each
// file is still written whole or not at all (saveScreenshot), and each result is taken back on
// the program's own thread, to be confirmed where the user looks.
#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Framebuffer.h"
#include "platform/posix/ScreenshotFile.h"

namespace poplab::platform {

class ScreenshotWriter {
 public:
  struct Done {
    std::string folder;
    ScreenshotResult result;
  };

  ScreenshotWriter();
  ~ScreenshotWriter();
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Saves a copy of `framebuffer` as it is now; returns at once.
  void save(const host::Framebuffer& framebuffer, std::string folder, std::string program, std::time_t when);
  // Readable while results wait to be taken; -1 if the pipe could not be made (then look often).
  int wakeFd() const { return state_->pipe[0]; }
  // The saves finished since the last look, oldest first.
  std::vector<Done> takeResults();
  // Before the program ends (or its window closes): waits up to `seconds` for the saves asked
  // for. A save still stuck after that is left to end with the process (an unnamed file leaves
  // nothing behind). Saves asked for afterwards are made as before.
  void finish(double seconds);

 private:
  struct Job {
    host::Framebuffer framebuffer;
    std::string folder, program;
    std::time_t when;
  };
  // Shared with the thread, which may outlive this object when a save is stuck at the end.
  struct State {
    State();
    ~State();
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::vector<Done> done;
    bool busy = false, stopping = false;
    int pipe[2] = {-1, -1};
  };
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace poplab::platform
