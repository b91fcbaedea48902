/*
 * Writes the whole picture before looking for a name, then tries numbered names until one is free,
 * so a failed write takes no name.
 */
#include "platform/files/ScreenshotFile.h"

#include <cerrno>
#include <cstdio>

#include "platform/Png.h"
#include "platform/ScreenshotName.h"
#include "platform/os/LocalTime.h"
#include "platform/os/UserFolders.h"
#include "platform/os/WholeFile.h"

namespace poplab::platform {

namespace {

constexpr int kMaxNumber = 999;

}  // namespace

std::string pictureFolder() { return os::picturesFolder(); }

ScreenshotResult saveScreenshot(const host::Framebuffer& fb, const std::string& folder,
                                const std::string& program, std::time_t when) {
  ScreenshotResult result;
  const os::LocalTime local = os::localTimeAt(when);

  os::WholeFile file(folder, ".poplab-" + program + "-XXXXXX.part", os::kUsualMode);
  file.write([&fb](std::FILE* out) { return writePng(fb, out); });
  int error = file.error();
  // A write error skips the naming. With numbers 1 and 2 taken, two EEXIST steps pass and 3 is
  // given; another error ends the search at once.
  for (int n = 1; error == 0 && n <= kMaxNumber; ++n) {
    const std::string name = screenshotName(program, local, n);
    const int step = file.nameAsNew(name);
    if (step == EEXIST) {
      // Only at the last number does a taken name become the error.
      if (n == kMaxNumber) error = EEXIST;
      continue;
    }
    if (step == 0) {
      result.saved = true;
      result.fileName = name;
    }
    error = step;
    break;
  }
  result.error = result.saved ? 0 : (error ? error : EIO);
  return result;
}

}  // namespace poplab::platform
