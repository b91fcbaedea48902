/*
 * Writes the framebuffer as a PNG into a file that has no final name yet, then tries numbered
 * names until one is free. An error while writing skips the naming loop, and an error other than a
 * taken name ends it.
 */
#include "platform/posix/ScreenshotFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/Png.h"
#include "platform/os/UserFolders.h"
#include "platform/posix/WholeFile.h"

namespace poplab::platform {

namespace {

constexpr int kMaxNumber = 999;

mode_t fileMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 027 gives 0640.
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string pictureFolder() { return os::picturesFolder(); }

ScreenshotResult saveScreenshot(const host::Framebuffer& fb, const std::string& folder,
                                const std::string& program, std::time_t when) {
  ScreenshotResult result;
  char stamp[32];
  tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = "poplab-" + program + "-" + stamp + "-";

  WholeFile file(folder, ".poplab-" + program + "-XXXXXX.part", fileMode());
  file.write([&fb](std::FILE* out) { return writePng(fb, out); });
  int error = file.error();
  for (int n = 1; error == 0 && n <= kMaxNumber; ++n) {
    const std::string name = stem + std::to_string(n) + ".png";
    const int step = file.nameAsNew(name);
    if (step == EEXIST) {
      // Without this, running out of numbers would leave the error at 0 and be reported as EIO.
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
