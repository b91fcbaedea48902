// Saving the exact screen as a PNG file, whole or not at all: the picture is written to a file
// without a name (or, where the file system cannot do that, to a hidden temporary one), and
// gets its name only once it is complete, never through a name that exists already, be it a
// file or a link.
#pragma once

#include <ctime>
#include <string>

#include "host/Framebuffer.h"

namespace poplab::platform {

// The desktop's pictures folder (see userDir).
std::string pictureFolder();

struct ScreenshotResult {
  bool saved = false;
  std::string fileName;  // saved: the name given, without the folder
  int error = 0;         // not saved: the errno of the step that failed
};

// Saves as `folder`/poplab-<program>-<YYYYMMDD-HHMMSS>-<n>.png, the first n from 1 whose name is free.
ScreenshotResult saveScreenshot(const host::Framebuffer& framebuffer, const std::string& folder,
                                const std::string& program, std::time_t when);

// Why it was not saved, in a few words for the user (Russian) and for stderr (English).
std::string screenshotFailureForUser(int error);
std::string screenshotFailureForLog(int error);

}  // namespace poplab::platform
