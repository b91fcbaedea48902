// What the page's tests call to read the picture shown now, one pixel a pixel: made at the call
// from the program's framebuffer, never while the program draws.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/web/ExactPicture.h"
#include "platform/web/PageBoundary.h"
#include "platform/web/WebHost.h"

namespace poplab::platform {

namespace {
std::vector<std::uint8_t>& lastRead() {
  static std::vector<std::uint8_t> rgba;
  return rgba;
}
}  // namespace

// See PageBoundary.h.
extern "C" {

EMSCRIPTEN_KEEPALIVE int poplab_exact_picture() {
  const WebHost* running = WebHost::running();
  const host::Framebuffer* fb = running ? running->shownFramebuffer() : nullptr;
  lastRead() = fb ? exactRgba(*fb) : std::vector<std::uint8_t>();
  return fb ? fb->height : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* poplab_exact_picture_rgba() { return lastRead().data(); }

}  // extern "C"

}  // namespace poplab::platform
