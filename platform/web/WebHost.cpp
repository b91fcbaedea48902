#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/web/DomKeys.h"
#include "programs/Programs.h"

// What the page does for the host (platform/web/library_poplab.js).
extern "C" {
double poplab_time_of_day();
// Gives the page back to the browser for `ms` milliseconds (< 0: until a key), or less when a
// key comes.
void poplab_sleep(double ms);
void poplab_present(const std::uint8_t* rgba, int height, int firstRow, int rowCount);
// The visible picture: its size in device pixels, and rows of it drawn anew.
int poplab_picture_width();
int poplab_picture_height();
void poplab_present_picture(const std::uint8_t* rgba, int width, int height, int firstRow, int rowCount);
void poplab_set_title(const char* title);
void poplab_replace(const char* program, const char* handover);
void poplab_end(int status);
}

namespace poplab::platform {

namespace {

// Key events from the page, kept until the program's next look; they may come before the
// program's console exists (while the next program starts).
std::vector<std::string>& pendingKeys() {
  static std::vector<std::string> keys;
  return keys;
}

const host::Framebuffer* gShown = nullptr;
// The program's host, for the page's calls.
WebHost* gHost = nullptr;

// The page passes a key event's code and key here, each ending in a zero byte.
char gKeyText[256];

}  // namespace

WebHost::WebHost(PageProgram program) : program_(std::move(program)) {
  handover_ = takeHandoverFromEnvironment();
  handover_.window.reset();  // the page keeps its own size
  poplab_set_title(program_.title.c_str());
}

const host::Framebuffer* WebHost::shownFramebuffer() { return gShown; }

double WebHost::now() { return emscripten_get_now() / 1000.0; }

double WebHost::timeOfDay() { return poplab_time_of_day(); }

void WebHost::connect(const host::Framebuffer& framebuffer, host::KeySink& keys) {
  gShown = &framebuffer;
  gHost = this;
  host::HostLoop::connect(framebuffer, keys);
}

void WebHost::sleepUntil(double deadline) {
  // Nothing runs until a key or the time comes: an idle page costs nothing.
  poplab_sleep(deadline < 0 ? -1.0 : std::max(0.0, deadline - now()) * 1000.0);
}

bool WebHost::pollEvents() {
  auto& keys = pendingKeys();
  if (keys.empty()) return false;
  const std::vector<std::string> come = std::move(keys);
  keys.clear();
  for (const auto& k : come) keyDown(k);
  return true;
}

void WebHost::present(const host::Framebuffer& fb) {
  const PageCanvas::Changes c = canvas_.update(fb, poplab_picture_width(), poplab_picture_height());
  if (c.exactCount > 0) poplab_present(canvas_.exactRgba(), fb.height, c.exactFirst, c.exactCount);
  for (const RowBand& band : c.picture)
    poplab_present_picture(canvas_.pictureRgba(), canvas_.pictureWidth(), canvas_.pictureHeight(), band.from,
                           band.to - band.from);
}

void WebHost::pictureResized() {
  canvas_.invalidate();
  if (currentFramebuffer()) present(*currentFramebuffer());
}

int WebHost::probeFile(const std::string& path) {
  // The page holds the three programs and nothing else.
  return programs::find(path.substr(path.find_last_of('/') + 1)) ? 0 : ENOENT;
}

int WebHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  gShown = nullptr;
  gHost = nullptr;
  handedOver_ = true;
  // The page starts the next program once this one has returned.
  poplab_replace(path.substr(path.find_last_of('/') + 1).c_str(), encodeHandover(next).c_str());
  return 0;
}

void WebHost::finish(int status) {
  if (handedOver_) return;
  gShown = nullptr;
  gHost = nullptr;
  poplab_end(status);
}

// What the page calls.
extern "C" {

// The visible canvas has a new size or was cleared: draw it anew now, also while the program
// waits.
EMSCRIPTEN_KEEPALIVE void poplab_picture_resized() {
  if (gHost) gHost->pictureResized();
}

// Where the page writes a key event's code and key.
EMSCRIPTEN_KEEPALIVE char* poplab_key_text() { return gKeyText; }

// A key went down in the page. Returns what the page does with it: 1 toggle fullscreen,
// 2 save a screenshot, 0 nothing; plus 4 if the browser may act on it too.
EMSCRIPTEN_KEEPALIVE int poplab_key_down(int shift, int ctrl, int alt, int meta, int altGraph, int rightAlt) {
  gKeyText[sizeof gKeyText - 1] = '\0';
  const std::string_view code(gKeyText);
  const char* keyStart = gKeyText + code.size() + 1;
  const std::string_view key =
      keyStart < gKeyText + sizeof gKeyText ? std::string_view(keyStart) : std::string_view();
  const DomModifiers mods{shift != 0, ctrl != 0, alt != 0, meta != 0, altGraph != 0, rightAlt != 0};
  const DomKeyDown down = pcKeysOfDomKeyDown(code, key, mods);
  auto& pending = pendingKeys();
  for (const auto& k : down.keys) pending.push_back(k);
  const int host = down.hostKey == HostKey::ToggleFullscreen ? 1
                   : down.hostKey == HostKey::SaveScreenshot ? 2
                                                             : 0;
  return host | (down.browserDefault ? 4 : 0);
}

}  // extern "C"

}  // namespace poplab::platform
