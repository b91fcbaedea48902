#include "platform/sdl/SdlHost.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "platform/Png.h"
#include "platform/sdl/PcKeyboard.h"
#include "platform/sdl/XErrors.h"

namespace poplab::platform {

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onSignal(int sig) { gSignal = sig; }

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kIdleMs = 100;  // how often a resting program looks at signals

// Where screenshots go: $XDG_PICTURES_DIR, else ~/Pictures if it exists, else the home folder.
std::string homeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return std::string(pw->pw_dir);
  return std::string(".");
}

std::string pictureFolder() {
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return std::string(xdg);
  const std::string home = homeFolder();
  struct stat st {};
  const std::string pictures = home + "/Pictures";
  if (stat(pictures.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return pictures;
  return home;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::openOrExit(const ProgramIdentity& identity) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A 640x350 picture needs no GPU: the window's own framebuffer, no OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  auto fail = [&](const std::string& cause) {
    std::cerr << identity.name << ": cannot open a window: " << cause << "\n";
    std::exit(1);
  };
  // Without a desktop, SDL would fall back to drawing nowhere; say so instead.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = driver && *driver;
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) fail("no display (DISPLAY is not set)");
  // With only an X display named, try no other kind of display (and print no other's errors).
  if (!chosen && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  toleratePassedWindowErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (!chosen && !set("WAYLAND_DISPLAY"))
      fail(std::string("cannot connect to the display ") + std::getenv("DISPLAY"));
    fail(SDL_GetError());
  }
  const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (current == "offscreen" || current == "dummy")) {
    SDL_Quit();
    fail("no display could be opened");
  }
  Handover handover = takeHandoverFromEnvironment();
  WindowPlacement place;
  if (handover.window) {
    place = *handover.window;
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
    fail(cause);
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
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  SDL_StartTextInput();
  return std::unique_ptr<SdlHost>(new SdlHost(identity, window, std::move(handover)));
}

SdlHost::SdlHost(ProgramIdentity identity, SDL_Window* window, Handover handover)
    : identity_(std::move(identity)), window_(window), handover_(std::move(handover)) {
  windowed_ = placement();
  if (handover_.window) windowed_ = *handover_.window;
  windowed_.fullscreen = false;
}

SdlHost::~SdlHost() { closeDown(); }

void SdlHost::closeDown() {
  if (!window_) return;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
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
    const double left = deadline - now();
    if (left <= 0) return false;
    waitForEvent(static_cast<int>(std::ceil(left * 1000.0)));
    pump();
    if (endOnKeyDown && keyWentDown_) return true;
  }
}

void SdlHost::idle() {
  presentIfDirty();
  keyWentDown_ = false;
  pump();
  if (keyWentDown_) return;
  waitForEvent(kIdleMs);
  pump();
}

void SdlHost::waitForEvent(int ms) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::clamp(ms, 1, kIdleMs))) handle(event);
  checkSignals();
}

void SdlHost::pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  checkSignals();
}

void SdlHost::checkSignals() {
  if (gSignal) exit(128 + gSignal);
}

void SdlHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      exit(0);
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          exit(0);
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) windowed_ = placement();
          needFullRedraw_ = dirty_ = true;
          break;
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
  const KeyDown down = pcKeyDown(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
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
  for (const auto& key : pcKeysOfText(utf8, SDL_GetModState())) deliver(key);
}

void SdlHost::deliver(std::string_view keyText) {
  keyWentDown_ = true;
  if (keys_) keys_->keyDown(keyText);
}

void SdlHost::presentIfDirty() {
  if (dirty_) present();
}

void SdlHost::present() {
  if (!fb_ || !window_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  dirty_ = false;
  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_ || fb_->height != sourceHeight_) {
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    sourceHeight_ = fb_->height;
    // The 4:3 picture, as large as fits, centred; black bars around it.
    int w = surface->w, h = surface->w * 3 / 4;
    if (h > surface->h) {
      h = surface->h;
      w = surface->h * 4 / 3;
    }
    picture_ = {(surface->w - w) / 2, (surface->h - h) / 2, w, h};
    scaler_.configure(w, h, sourceHeight_);
    needFullRedraw_ = true;
  }
  // Which source rows differ from what is shown.
  int first = fb_->height, last = -1;
  if (needFullRedraw_ || fb_->background != shown_.background || fb_->height != shown_.height) {
    first = 0;
    last = fb_->height - 1;
  } else {
    for (int y = 0; y < fb_->height; ++y) {
      if (std::memcmp(&fb_->pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth],
                      &shown_.pixels[static_cast<std::size_t>(y) * Framebuffer::kWidth],
                      Framebuffer::kWidth) != 0) {
        first = std::min(first, y);
        last = y;
      }
    }
  }
  if (last < 0) return;
  int from = 0, to = 0;
  scaler_.targetRowsFor(first, last, from, to);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (needFullRedraw_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (direct) {
    const int pitch = surface->pitch / 4;
    auto* base = static_cast<std::uint32_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(picture_.y) * pitch + picture_.x;
    scaler_.render(*fb_, base, pitch, from, to);
  } else {
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(picture_.w) * picture_.h);
    scaler_.render(*fb_, rows.data(), picture_.w, from, to);
    auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(picture_.y + from) * surface->pitch +
                picture_.x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(picture_.w, to - from, SDL_PIXELFORMAT_RGB888,
                      rows.data() + static_cast<std::ptrdiff_t>(from) * picture_.w, picture_.w * 4,
                      surface->format->format, dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (needFullRedraw_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect band{picture_.x, picture_.y + from, picture_.w, to - from};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
  }
  needFullRedraw_ = false;
  shown_.height = fb_->height;
  shown_.background = fb_->background;
  std::memcpy(shown_.pixels.data(), fb_->pixels.data(),
              static_cast<std::size_t>(fb_->height) * Framebuffer::kWidth);
}

void SdlHost::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needFullRedraw_ = dirty_ = true;
}

void SdlHost::saveScreenshot() {
  if (!fb_) return;
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string folder = pictureFolder();
  for (int n = 1; n < 1000; ++n) {
    const std::string path =
        folder + "/poplab-" + identity_.name + "-" + stamp + "-" + std::to_string(n) + ".png";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) continue;
    std::string error;
    if (!writePng(*fb_, path, &error))
      std::cerr << identity_.name << ": screenshot not saved: " << error << "\n";
    return;
  }
}

WindowPlacement SdlHost::placement() const {
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  p.fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  return p;
}

int SdlHost::probeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

void SdlHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  next.window = windowed_;
  next.window->fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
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
