// What the page calls to save a screenshot: a request for the picture shown now, its scanlines
// for the browser to compress, room for the compressed bytes, the PNG file made of them, and
// its name. Each request has its own picture and time (see ScreenshotRequests).
#include <emscripten.h>

#include <ctime>

#include "platform/web/PageBoundary.h"
#include "platform/web/ScreenshotRequests.h"
#include "platform/web/WebHost.h"

namespace poplab::platform {

namespace {
ScreenshotRequests& requests() {
  static ScreenshotRequests r;
  return r;
}
}  // namespace

// See PageBoundary.h.
extern "C" {

EMSCRIPTEN_KEEPALIVE int poplab_screenshot_begin() {
  const WebHost* running = WebHost::running();
  const host::Framebuffer* fb = running ? running->shownFramebuffer() : nullptr;
  return fb ? requests().begin(*fb, running->programName(), std::time(nullptr)) : 0;
}
EMSCRIPTEN_KEEPALIVE int poplab_screenshot_size(int id) {
  return static_cast<int>(requests().scanlines(id).size());
}
EMSCRIPTEN_KEEPALIVE const char* poplab_screenshot_scanlines(int id) {
  return requests().scanlines(id).data();
}
EMSCRIPTEN_KEEPALIVE char* poplab_screenshot_room(int id, int size) {
  return requests().room(id, static_cast<std::size_t>(size < 0 ? 0 : size));
}
EMSCRIPTEN_KEEPALIVE int poplab_screenshot_finish(int id, int size) {
  return static_cast<int>(requests().finish(id, size >= 0, static_cast<std::size_t>(size < 0 ? 0 : size)));
}
EMSCRIPTEN_KEEPALIVE const char* poplab_screenshot_file(int id) { return requests().file(id).data(); }
EMSCRIPTEN_KEEPALIVE char* poplab_screenshot_name(int id, int n) {
  return boundary::pageText(requests().name(id, n));
}
EMSCRIPTEN_KEEPALIVE void poplab_screenshot_release(int id) { requests().release(id); }

}  // extern "C"

}  // namespace poplab::platform
