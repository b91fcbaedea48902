#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/web/DomKeys.h"
#include "platform/web/PalettePng.h"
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
[[noreturn]] void poplab_replace(const char* program, const char* handover);
[[noreturn]] void poplab_end(int status);
}

namespace poplab::platform {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A wait that begins this soon after the last one ended continues its schedule.
constexpr double kChainGapSeconds = 0.05;

// Key events from the page, kept until the program's next look; they may come before the
// program's console exists (while the next program starts).
std::vector<std::string>& pendingKeys() {
  static std::vector<std::string> keys;
  return keys;
}

const Framebuffer* gShown = nullptr;
// The program's host, for the page's calls.
WebHost* gHost = nullptr;

// The page passes a key event's code and key here, each ending in a zero byte.
char gKeyText[256];

// A screenshot being made: the scanlines, then the file.
std::string gScanlines, gPng;
int gPngHeight = 0;

}  // namespace

WebHost::WebHost(PageProgram program) : program_(std::move(program)) {
  handover_ = takeHandoverFromEnvironment();
  handover_.window.reset();  // the page keeps its own size
  poplab_set_title(program_.title.c_str());
}

const Framebuffer* WebHost::shownFramebuffer() { return gShown; }

double WebHost::now() { return emscripten_get_now() / 1000.0; }

double WebHost::timeOfDay() {
  if (!clockStarted_) {
    clockStarted_ = true;
    clockOrigin_ = poplab_time_of_day();
    clockOriginAt_ = now();
  }
  return std::fmod(clockOrigin_ + (now() - clockOriginAt_), 86400.0);
}

void WebHost::connect(const Framebuffer& framebuffer, KeySink& keys) {
  fb_ = &framebuffer;
  gShown = fb_;
  keys_ = &keys;
  gHost = this;
  // The canvas is black until the program draws: its first picture shows once it is drawn (or
  // after a frame of drawing), not a black frame before it.
  dirty_ = true;
  dirtySince_ = now();
}

void WebHost::framebufferChanged() {
  const double t = now();
  if (!dirty_) dirtySince_ = t;
  dirty_ = true;
  // A long drawing stretch still shows once a frame; a quick one shows whole at the next wait.
  if (t - dirtySince_ >= kFrameSeconds) present();
}

double WebHost::readClock() {
  wait(kClockReadSeconds, false);
  return timeOfDay();
}

bool WebHost::wait(double seconds, bool endOnKeyDown) {
  // A page's timers end late (a few ms; a second and more in a hidden tab). Waits that follow
  // one another therefore count from where the last one was due to end, not from when it did:
  // a late one is made up by the next, so the typing pace, the calibration and a run of samples
  // keep to the clock as on the desktop.
  const double t = now();
  const double start = chainEnd_ >= 0 && t - lastReturn_ < kChainGapSeconds ? chainEnd_ : t;
  const double deadline = start + seconds;
  // Keys that went down before the wait began are queued but do not end it.
  pump();
  keyWentDown_ = false;
  bool byKey = false;
  for (;;) {
    presentIfDirty();
    pump();
    if (endOnKeyDown && keyWentDown_) {
      byKey = true;
      break;
    }
    const double left = deadline - now();
    if (left <= 0) break;
    poplab_sleep(left * 1000.0);
  }
  lastReturn_ = now();
  chainEnd_ = byKey ? lastReturn_ : deadline;
  return byKey;
}

void WebHost::idle() {
  chainEnd_ = -1;
  keyWentDown_ = false;
  presentIfDirty();
  if (pump()) return;
  // Nothing runs until a key comes: an idle page costs nothing.
  poplab_sleep(-1);
  pump();
}

bool WebHost::pump() {
  auto& keys = pendingKeys();
  if (keys.empty()) return false;
  const std::vector<std::string> come = std::move(keys);
  keys.clear();
  for (const auto& k : come) {
    keyWentDown_ = true;
    if (keys_) keys_->keyDown(k);
  }
  return true;
}

void WebHost::presentIfDirty() {
  if (dirty_) present();
}

void WebHost::present() {
  if (!fb_) return;
  dirty_ = false;
  const PageCanvas::Changes c = canvas_.update(*fb_, poplab_picture_width(), poplab_picture_height());
  if (c.exactCount > 0) poplab_present(canvas_.exactRgba(), fb_->height, c.exactFirst, c.exactCount);
  for (const RowBand& band : c.picture)
    poplab_present_picture(canvas_.pictureRgba(), canvas_.pictureWidth(), canvas_.pictureHeight(), band.from,
                           band.to - band.from);
}

void WebHost::pictureResized() {
  canvas_.invalidate();
  present();
}

int WebHost::probeFile(const std::string& path) {
  // The page holds the three programs and nothing else.
  return programs::find(path.substr(path.find_last_of('/') + 1)) ? 0 : ENOENT;
}

void WebHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  gShown = nullptr;
  gHost = nullptr;
  poplab_replace(path.substr(path.find_last_of('/') + 1).c_str(), encodeHandover(next).c_str());
}

void WebHost::exit(int status) {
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

// A screenshot of the picture shown now: its scanlines (the page compresses them).
EMSCRIPTEN_KEEPALIVE int poplab_screenshot_begin() {
  const Framebuffer* fb = WebHost::shownFramebuffer();
  if (!fb) return 0;
  gScanlines = pngScanlines(*fb);
  gPngHeight = fb->height;
  return static_cast<int>(gScanlines.size());
}
EMSCRIPTEN_KEEPALIVE const char* poplab_screenshot_scanlines() { return gScanlines.data(); }
// Room for the compressed scanlines.
EMSCRIPTEN_KEEPALIVE char* poplab_screenshot_room(int size) {
  gPng.assign(static_cast<std::size_t>(size), '\0');
  return gPng.data();
}
// The file, from the `size` compressed bytes in the room (or, with -1, stored uncompressed).
EMSCRIPTEN_KEEPALIVE int poplab_screenshot_finish(int size) {
  const std::string zlib = size < 0 ? storedZlib(gScanlines) : gPng.substr(0, static_cast<std::size_t>(size));
  gPng = palettePng(gPngHeight, zlib);
  gScanlines.clear();
  return static_cast<int>(gPng.size());
}
EMSCRIPTEN_KEEPALIVE const char* poplab_screenshot_file() { return gPng.data(); }

}  // extern "C"

}  // namespace poplab::platform
