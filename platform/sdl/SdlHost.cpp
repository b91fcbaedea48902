#include "platform/sdl/SdlHost.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "platform/PcKeyboard.h"
#include "platform/posix/ProgramFile.h"
#include "platform/posix/ScreenshotFile.h"
#include "platform/posix/SignalWake.h"
#include "platform/posix/TerminalMessages.h"
#include "platform/posix/WindowFit.h"
#include "platform/sdl/X11Window.h"

namespace poplab::platform {

namespace {

// SDL's scancodes are the USB usage codes the keyboard table is keyed by.
static_assert(SDL_SCANCODE_A == usb::A && SDL_SCANCODE_SPACE == usb::Space && SDL_SCANCODE_F11 == usb::F11 &&
              SDL_SCANCODE_KP_PERIOD == usb::KpPeriod && SDL_SCANCODE_LCTRL == usb::LeftCtrl &&
              SDL_SCANCODE_RGUI == usb::RightGui && SDL_SCANCODE_PRINTSCREEN == usb::PrintScreen);

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kConfirmSeconds = 5.0;  // how long a confirmation stays in the title
// Without a display connection to watch (not X11), a sleep looks at signals this often.
constexpr int kUnwatchedSleepMs = 100;

unsigned modifiersOf(Uint16 mod) {
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= kShift;
  if (mod & KMOD_CTRL) m |= kCtrl;
  if (mod & KMOD_LALT) m |= kLeftAlt;
  if (mod & KMOD_RALT) m |= kRightAlt;
  if (mod & KMOD_NUM) m |= kNumLock;
  return m;
}

// The character a key's keycode stands for, for a printable key.
char32_t layoutCharOf(SDL_Keycode sym) {
  return (sym & SDLK_SCANCODE_MASK) || sym <= 0 ? 0 : static_cast<char32_t>(sym);
}

std::vector<DisplayArea> displayAreas() {
  std::vector<DisplayArea> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b{}, u{};
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    areas.push_back({b.x, b.y, b.w, b.h, u.x, u.y, u.w, u.h});
  }
  return areas;
}

// A failed write to stderr (closed, or a full pipe) is no reason to stop.
void logLine(const std::string& line) {
  std::cerr.clear();
  std::cerr << line << "\n" << std::flush;
  std::cerr.clear();
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::openOrExit(const ProgramIdentity& identity) {
  signals::install();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A 640x350 picture needs no GPU: the window's own framebuffer, no OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  auto fail = [&](WindowFailure failure, const std::string& detail = {}) {
    logLine(windowFailureMessage(identity.name, failure, detail, terminalLanguage()));
    std::exit(1);
  };
  // Without a desktop, SDL would fall back to drawing nowhere; say so instead.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = driver && *driver;
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) fail(WindowFailure::NoDisplay);
  // With only an X display named, try no other kind of display (and print no other's errors).
  if (!chosen && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  x11::installErrorHandler();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (!chosen && !set("WAYLAND_DISPLAY")) fail(WindowFailure::CannotConnect, std::getenv("DISPLAY"));
    fail(WindowFailure::Other, SDL_GetError());
  }
  const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (current == "offscreen" || current == "dummy")) {
    SDL_Quit();
    fail(WindowFailure::NoDisplayOpened);
  }
  Handover handover = takeHandoverFromEnvironment();
  WindowPlacement place;
  if (handover.window) {
    // The record comes from outside: keep it on this desktop and within its size.
    place = fitOnDesktop(*handover.window, displayAreas());
    handover.window = place;
  } else {
    // 4:3, four fifths of the screen's height (or width), at least 640x480.
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    place.height = std::max(480, std::min(usable.h * 4 / 5, usable.w * 4 / 5 * 3 / 4));
    place.width = place.height * 4 / 3;
    place.x = place.y = SDL_WINDOWPOS_CENTERED;
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window =
      SDL_CreateWindow(identity.windowTitle.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!window) {
    const std::string cause = SDL_GetError();
    SDL_Quit();
    fail(WindowFailure::Other, cause);
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  if (identity.iconSize > 0 &&
      identity.icon.size() == static_cast<std::size_t>(identity.iconSize) * identity.iconSize) {
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(identity.icon.data()), identity.iconSize, identity.iconSize, 32,
            identity.iconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  if (handover.window) {
    // It takes the place of the window that handed over: keys typed next belong to it.
    SDL_RaiseWindow(window);
  }
  x11::watch(window);
  SDL_StartTextInput();
  return std::unique_ptr<SdlHost>(new SdlHost(identity, window, std::move(handover)));
}

SdlHost::SdlHost(ProgramIdentity identity, SDL_Window* window, Handover handover)
    : identity_(std::move(identity)), window_(window), handover_(std::move(handover)) {
  displayFd_ = x11::connectionFd(window_);
  windowed_ = handover_.window ? *handover_.window : placement();
  windowed_.fullscreen = false;
}

SdlHost::~SdlHost() { closeDown(); }

void SdlHost::closeDown() {
  if (!window_) return;
  // A window destroyed from outside cannot be hidden: SDL would wait for its unmapping for ever.
  // The connection closes with the process.
  if (!x11::windowDestroyed()) {
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  window_ = nullptr;
}

double SdlHost::now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

double SdlHost::timeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void SdlHost::connect(const Framebuffer& framebuffer, KeySink& keys) {
  fb_ = &framebuffer;
  keys_ = &keys;
  present();
}

void SdlHost::framebufferChanged() {
  const double t = now();
  if (!dirty_) dirtySince_ = t;
  dirty_ = true;
  // A long drawing stretch still shows, and the window still answers, once a frame; a quick one
  // (a mode change and the new background) shows whole at the next wait, without a flash between.
  if (t - dirtySince_ >= kFrameSeconds) {
    pump();
    present();
  }
}

double SdlHost::readClock() {
  wait(kClockReadSeconds, false);
  return timeOfDay();
}

bool SdlHost::wait(double seconds, bool endOnKeyDown) {
  const double deadline = now() + seconds;
  // Keys that went down before the wait began are queued but do not end it.
  pump();
  keyWentDown_ = false;
  for (;;) {
    presentIfDirty();
    // Events that came while presenting: Xlib may have read them already.
    pump();
    if (endOnKeyDown && keyWentDown_) return true;
    restoreTitleIfDue();
    if (deadline - now() <= 0) return false;
    sleepUntil(nextDeadline(deadline));
  }
}

void SdlHost::idle() {
  keyWentDown_ = false;
  presentIfDirty();
  if (pump()) return;
  restoreTitleIfDue();
  sleepUntil(nextDeadline(-1));
  pump();
}

double SdlHost::nextDeadline(double deadline) const {
  if (titleRestoreAt_ < 0) return deadline;
  return deadline < 0 ? titleRestoreAt_ : std::min(deadline, titleRestoreAt_);
}

void SdlHost::sleepUntil(double deadline) {
  // Whatever came meanwhile (Xlib may have read it while drawing) is handled first; this also
  // sends out what is still buffered for the display.
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
  const double left = deadline < 0 ? -1 : std::max(0.0, deadline - now());
  if (displayFd_ < 0) {
    // No connection to watch: SDL's own wait, looking at signals now and then.
    const int ms =
        left < 0 ? kUnwatchedSleepMs : std::min(kUnwatchedSleepMs, static_cast<int>(std::ceil(left * 1000)));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(ms, 1))) handle(event);
    checkSignals();
    return;
  }
  // Asleep until the display has something for us or a signal came: no periodic wake-up.
  pollfd fds[2] = {{displayFd_, POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}};
  timespec timeout{};
  if (left >= 0) {
    timeout.tv_sec = static_cast<time_t>(left);
    timeout.tv_nsec = static_cast<long>((left - static_cast<double>(timeout.tv_sec)) * 1e9);
  }
  ppoll(fds, fds[1].fd >= 0 ? 2 : 1, left < 0 ? nullptr : &timeout, nullptr);
  checkSignals();
}

bool SdlHost::pump() {
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    handle(event);
    any = true;
  }
  checkSignals();
  return any;
}

void SdlHost::checkSignals() {
  if (const int sig = signals::pending()) exit(128 + sig);
  // Destroyed from outside: as if closed.
  if (x11::windowDestroyed()) exit(0);
}

void SdlHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      exit(0);
    case SDL_SYSWMEVENT:
      if (x11::windowDestroyed(event)) exit(0);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          exit(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          needFullRedraw_ = dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      onKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      onText(event.text.text);
      break;
    default:
      break;
  }
}

void SdlHost::onKeyDown(const SDL_KeyboardEvent& key) {
  const KeyDown down = pcKeyDown(static_cast<std::uint16_t>(key.keysym.scancode), modifiersOf(key.keysym.mod),
                                 layoutCharOf(key.keysym.sym));
  switch (down.hostKey) {
    case HostKey::ToggleFullscreen:
      if (!key.repeat) toggleFullscreen();
      return;
    case HostKey::SaveScreenshot:
      if (!key.repeat) saveScreenshot();
      return;
    case HostKey::None:
      deliver(down.keyText);
      return;
  }
}

void SdlHost::onText(const char* utf8) {
  for (const auto& key : pcKeysOfText(utf8, modifiersOf(static_cast<Uint16>(SDL_GetModState()))))
    deliver(key);
}

void SdlHost::deliver(std::string_view keyText) {
  keyWentDown_ = true;
  if (keys_) keys_->keyDown(keyText);
}

void SdlHost::presentIfDirty() {
  if (dirty_) present();
}

void SdlHost::present() {
  if (!fb_ || !window_ || x11::windowDestroyed()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  dirty_ = false;
  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
  bool bars = needFullRedraw_ || surface->pixels != surfacePixels_;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    // The 4:3 picture, as large as fits, centred; black bars around it.
    int w = surface->w, h = surface->w * 3 / 4;
    if (h > surface->h) {
      h = surface->h;
      w = surface->h * 4 / 3;
    }
    picture_ = {(surface->w - w) / 2, (surface->h - h) / 2, w, h};
    sourceHeight_ = 0;
    bars = true;
  }
  // A mode change keeps the picture's place and size: the scaler then renders only the rows that
  // show something else now.
  if (fb_->height != sourceHeight_) {
    sourceHeight_ = fb_->height;
    scaler_.configure(picture_.w, picture_.h, sourceHeight_);
  }
  if (bars) scaler_.invalidate();
  surfacePixels_ = surface->pixels;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (bars) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect around[4] = {
        {0, 0, surface->w, picture_.y},
        {0, picture_.y + picture_.h, surface->w, surface->h - picture_.y - picture_.h},
        {0, picture_.y, picture_.x, picture_.h},
        {picture_.x + picture_.w, picture_.y, surface->w - picture_.x - picture_.w, picture_.h}};
    for (const SDL_Rect& r : around)
      if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
  }
  std::vector<RowBand> bands;
  if (direct) {
    const int pitch = surface->pitch / 4;
    auto* base = static_cast<std::uint32_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(picture_.y) * pitch + picture_.x;
    bands = scaler_.update(*fb_, base, pitch);
  } else {
    // Another pixel format: the picture kept in ours, converted band by band.
    converted_.resize(static_cast<std::size_t>(picture_.w) * picture_.h);
    bands = scaler_.update(*fb_, converted_.data(), picture_.w);
    for (const RowBand& b : bands) {
      auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(picture_.y + b.from) * surface->pitch +
                  picture_.x * surface->format->BytesPerPixel;
      SDL_ConvertPixels(picture_.w, b.to - b.from, SDL_PIXELFORMAT_RGB888,
                        converted_.data() + static_cast<std::ptrdiff_t>(b.from) * picture_.w, picture_.w * 4,
                        surface->format->format, dst, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  needFullRedraw_ = false;
  if (bars) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (bands.empty()) return;
  std::vector<SDL_Rect> rects;
  for (const RowBand& b : bands)
    rects.push_back({picture_.x, picture_.y + b.from, picture_.w, b.to - b.from});
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlHost::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  if (!full) windowed_ = placement();
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needFullRedraw_ = dirty_ = true;
}

void SdlHost::saveScreenshot() {
  if (!fb_) return;
  const std::string folder = pictureFolder();
  const ScreenshotResult r = platform::saveScreenshot(*fb_, folder, identity_.name, std::time(nullptr));
  if (r.saved) {
    confirm("снимок сохранён: " + r.fileName);
  } else {
    confirm("снимок не сохранён: " + screenshotFailureForUser(r.error));
    logLine(identity_.name + ": screenshot not saved in " + folder + ": " + screenshotFailureForLog(r.error));
  }
}

void SdlHost::confirm(const std::string& text) {
  SDL_SetWindowTitle(window_, text.c_str());
  titleRestoreAt_ = now() + kConfirmSeconds;
}

void SdlHost::restoreTitleIfDue() {
  if (titleRestoreAt_ < 0 || now() < titleRestoreAt_) return;
  titleRestoreAt_ = -1;
  SDL_SetWindowTitle(window_, identity_.windowTitle.c_str());
}

WindowPlacement SdlHost::placement() const {
  WindowPlacement p;
  if (const auto real = x11::placement(window_)) {
    p = *real;
  } else {
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
  }
  p.fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  return p;
}

int SdlHost::probeFile(const std::string& path) { return probeProgramFile(path); }

void SdlHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  next.window = full ? windowed_ : placement();
  next.window->fullscreen = full;
  closeDown();
  setenv(kHandoverVariable, encodeHandover(next).c_str(), 1);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
  execv(path.c_str(), argv);
  const int error = errno;
  const char* code = "R6006";
  const char* text = "- bad format on exec";
  if (error == ENOMEM) {
    code = "R6005";
    text = "- not enough memory on exec";
  } else if (error == E2BIG) {
    code = "R6007";
    text = "- bad environment on exec";
  }
  std::fprintf(stderr, "run-time error %s\n%s\n", code, text);
  std::exit(255);
}

void SdlHost::exit(int status) {
  closeDown();
  std::exit(status);
}

}  // namespace poplab::platform
