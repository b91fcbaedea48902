/*
 * Hands each save to the worker as a job that owns copies of the picture and names and a share of
 * the results, so it needs nothing of the writer.
 */
#include "platform/files/ScreenshotWriter.h"

#include <utility>

namespace poplab::platform {

void ScreenshotWriter::save(const host::Framebuffer& framebuffer, std::string folder, std::string program,
                            std::time_t when) {
  worker_.post(
      [framebuffer, folder = std::move(folder), program = std::move(program), when, results = results_] {
        results->put({folder, saveScreenshot(framebuffer, folder, program, when)});
      });
}

}  // namespace poplab::platform
