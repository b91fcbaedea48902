// Saving the exact screen as a PNG file, whole or not at all (WholeFile): it gets its name only
// once it is complete, never through a name that exists already, be it a file or a link.
#pragma once

#include <ctime>
#include <string>

#include "host/Framebuffer.h"

namespace poplab::platform {

// The desktop's pictures folder (os::picturesFolder).
std::string pictureFolder();

struct ScreenshotResult {
  bool saved = false;
  std::string fileName;  // saved: the name given, without the folder
  int error = 0;         // not saved: the errno of the step that failed
};

// Saves as `folder`/poplab-<program>-<YYYYMMDD-HHMMSS>-<n>.png, the first n from 1 whose name is free.
ScreenshotResult saveScreenshot(const host::Framebuffer& framebuffer, const std::string& folder,
                                const std::string& program, std::time_t when);

}  // namespace poplab::platform
