/*
 * Runs a program's host loop inside a page. Keys from the page wait in pendingKeys until
 * pollEvents delivers them; frames go through present and PageCanvas to the page's canvas. gHost
 * is how the page's calls find the host: connect sets it, and replaceWith or finish clears it.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/web/DomKeys.h"
#include "platform/web/PageBoundary.h"

namespace poplab::platform {

namespace {

// Key events from the page, kept until the program's next look; they may come before the
// program's console exists (while the next program starts).
std::vector<std::string>& pendingKeys() {
  // Belongs to no host, so poplab_key_down can add keys while gHost is null.
  static std::vector<std::string> keys;
  return keys;
}

// The program's host once it shows something, for the page's calls.
WebHost* gHost = nullptr;

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name. The result points into `path`, which must outlive it.
std::string_view fileNameOf(const std::string& path) {
  return std::string_view(path).substr(path.find_last_of('/') + 1);
}

}  // namespace

WebHost::WebHost(PageProgram program, bool (*holds)(std::string_view file))
    : program_(std::move(program)), holds_(holds) {
  handover_ = takeHandoverFromEnvironment();
  handover_.window.reset();  // the page keeps its own size
  poplab_set_title(program_.title.data(), static_cast<int>(program_.title.size()));
}

WebHost* WebHost::running() { return gHost; }

const host::Framebuffer* WebHost::shownFramebuffer() const { return currentFramebuffer(); }

// In seconds, like the deadlines that sleepUntil compares with it; the browser's clock counts
// milliseconds.
double WebHost::now() { return emscripten_get_now() / 1000.0; }

double WebHost::timeOfDay() { return poplab_time_of_day(); }

// From here running() answers this host, so resizes and screenshot requests reach it.
void WebHost::connect(const host::Framebuffer& framebuffer, host::KeySink& keys) {
  gHost = this;
  host::HostLoop::connect(framebuffer, keys);
}

// A negative deadline means none and is passed on as -1. One already past gives 0, and one 0.2 s
// ahead gives about 200 ms.
void WebHost::sleepUntil(double deadline) {
  // Nothing runs until a key or the time comes: an idle page costs nothing.
  poplab_sleep(deadline < 0 ? -1.0 : std::max(0.0, deadline - now()) * 1000.0);
}

bool WebHost::pollEvents() {
  auto& keys = pendingKeys();
  if (keys.empty()) return false;
  // Takes the whole batch out before delivering it, so a key queued while keyDown runs waits for
  // the next poll instead of changing the list being walked. A moved-from vector has no promised
  // content, hence the clear.
  const std::vector<std::string> come = std::move(keys);
  keys.clear();
  for (const auto& k : come) keyDown(k);
  return true;
}

void WebHost::present(const host::Framebuffer& fb) {
  // Passes each band on as a start and a size: rows from 10 to 14 become 4 rows starting at row
  // 10, and columns likewise.
  struct Page final : PageCanvas::BandSink {
    const PageCanvas& canvas;
    explicit Page(const PageCanvas& c) : canvas(c) {}
    void put(const std::uint8_t* rows, const RowBand& band) override {
      poplab_present_picture(rows, canvas.pictureWidth(), canvas.pictureHeight(), band.from,
                             band.to - band.from, band.left, band.right - band.left);
    }
  } page(canvas_);
  // The page is asked for its picture size at every frame, so a new size takes effect without
  // being stored here.
  const PageCanvas::Changes c = canvas_.update(fb, poplab_picture_width(), poplab_picture_height(), page);
  if (c.filled)
    poplab_fill_picture(static_cast<int>(c.fill), canvas_.pictureWidth(), canvas_.pictureHeight());
}

// Invalidates first, because the page no longer shows what was last drawn. Before a framebuffer is
// connected there is nothing to draw.
void WebHost::pictureResized() {
  canvas_.invalidate();
  if (currentFramebuffer()) present(*currentFramebuffer());
}

// Answers with an error number, 0 when the program is held; folders in the path are ignored.
int WebHost::probeFile(const std::string& path) {
  // The page holds its programs and nothing else.
  return holds_(fileNameOf(path)) ? 0 : ENOENT;
}

// Clears gHost and sets handedOver_ before telling the page: its calls then no longer reach this
// host, and the later finish does not announce the end of the work while another program is to
// follow.
int WebHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  gHost = nullptr;
  handedOver_ = true;
  // The page starts the next program once this one has returned.
  const std::string_view file = fileNameOf(path);
  const std::string handover = encodeHandover(next);
  poplab_replace(file.data(), static_cast<int>(file.size()), handover.data(),
                 static_cast<int>(handover.size()));
  return 0;
}

// Each line gets its own newline, the last one too, so empty lines keep their place: "a", "", "b"
// become "a\n\nb\n".
void WebHost::screenTextChanged(const host::ScreenText& text) {
  std::string lines;
  for (const std::string& line : text.lines) (lines += line) += '\n';
  poplab_screen_text(text.newScreen ? 1 : 0, text.title.data(), static_cast<int>(text.title.size()),
                     lines.data(), static_cast<int>(lines.size()));
}

void WebHost::finish(int status) {
  if (handedOver_) return;
  gHost = nullptr;
  poplab_end(status);
}

// What the page calls (see PageBoundary.h).
extern "C" {

// Does nothing while no program shows anything; the first present asks for the size itself.
EMSCRIPTEN_KEEPALIVE void poplab_picture_resized() {
  if (gHost) gHost->pictureResized();
}

// Only queues: the program sees the keys at its next pollEvents. One DOM key may give several PC
// keys or none. The answer joins the code of a key meant for the host with the browser-default
// flag, and is 0 when neither applies.
EMSCRIPTEN_KEEPALIVE int poplab_key_down(const char* code, int codeSize, const char* key, int keySize,
                                         int shift, int ctrl, int alt, int meta, int altGraph, int rightAlt) {
  const DomModifiers mods{shift != 0, ctrl != 0, alt != 0, meta != 0, altGraph != 0, rightAlt != 0};
  const DomKeyDown down = pcKeysOfDomKeyDown(std::string_view(code, static_cast<std::size_t>(codeSize)),
                                             std::string_view(key, static_cast<std::size_t>(keySize)), mods);
  auto& pending = pendingKeys();
  for (const auto& k : down.keys) pending.push_back(k);
  const int host = down.hostKey == HostKey::ToggleFullscreen ? boundary::kKeyToggleFullscreen
                   : down.hostKey == HostKey::SaveScreenshot ? boundary::kKeySaveScreenshot
                                                             : 0;
  return host | (down.browserDefault ? boundary::kKeyBrowserDefault : 0);
}

}  // extern "C"

}  // namespace poplab::platform
