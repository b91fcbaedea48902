// Screenshots saved on a thread of their own: a slow or stalled pictures folder (a network home,
// a USB stick, a frozen file system) never holds up the program's pauses or its window. Each
// file is still written whole or not at all (saveScreenshot), and each result is taken back on
// the program's own thread, to be confirmed where the user looks.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "platform/files/BackgroundWorker.h"
#include "platform/files/ScreenshotFile.h"

namespace poplab::platform {

class ScreenshotWriter {
 public:
  struct Done {
    std::string folder;
    ScreenshotResult result;
  };

  // Saves a copy of `framebuffer` as it is now; returns at once.
  void save(const host::Framebuffer& framebuffer, std::string folder, std::string program, std::time_t when);
  // Readable while results wait to be taken; -1 if the pipe could not be made (then look often).
  int wakeFd() const { return static_cast<int>(results_->waitable()); }
  // The saves finished since the last look, oldest first.
  std::vector<Done> takeResults() { return results_->take(); }
  // Before the program ends (or its window closes): waits up to `seconds` for the saves asked
  // for. A save still stuck after that is left to end with the process (an unnamed file leaves
  // nothing behind). Saves asked for afterwards are made as before.
  void finish(double seconds) { worker_.finish(seconds); }

 private:
  std::shared_ptr<WorkerResults<Done>> results_ = std::make_shared<WorkerResults<Done>>();
  BackgroundWorker worker_;
};

}  // namespace poplab::platform
