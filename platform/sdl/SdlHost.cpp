#include "platform/sdl/SdlHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <utility>

#include "console/Cp866.h"
#include "host/ExecFailure.h"
#include "host/ProgramEnd.h"
#include "platform/PcKeyboard.h"
#include "platform/files/ScreenshotFile.h"
#include "platform/os/LocalTime.h"
#include "platform/os/Locale.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ReplaceProcess.h"
#include "platform/os/Signals.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowSystem.h"
#include "texts/DesktopTexts.h"

namespace poplab::platform {

using texts::WindowFailure;

namespace {

// SDL's scancodes are the USB usage codes the keyboard table is keyed by.
static_assert(SDL_SCANCODE_A == usb::A && SDL_SCANCODE_SPACE == usb::Space && SDL_SCANCODE_F11 == usb::F11 &&
              SDL_SCANCODE_KP_PERIOD == usb::KpPeriod && SDL_SCANCODE_LCTRL == usb::LeftCtrl &&
              SDL_SCANCODE_RGUI == usb::RightGui && SDL_SCANCODE_PRINTSCREEN == usb::PrintScreen);

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kConfirmSeconds = 5.0;  // how long a confirmation stays in the title
// At the end, how long a screenshot still being written may hold it up.
constexpr double kScreenshotFinishSeconds = 2.0;
// Without a display connection to watch (SDL alone, or Wayland), a sleep looks at signals this often.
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

// A failed write to stderr (closed, or a full pipe) is no reason to stop.
void logLine(const std::string& line) {
  std::cerr.clear();
  std::cerr << line << "\n" << std::flush;
  std::cerr.clear();
}

texts::TerminalLanguage terminalLanguage() {
  return os::terminalIsRussian() ? texts::TerminalLanguage::Russian : texts::TerminalLanguage::English;
}

void sayFailure(const ProgramIdentity& identity, WindowFailure failure, const std::string& detail) {
  logLine(texts::windowFailureMessage(identity.name, failure, detail, terminalLanguage()));
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(const ProgramIdentity& identity) {
  os::catchSignals();
  WindowFailure failure = WindowFailure::Other;
  std::string cause;
  if (!sdlwindow::startVideo(identity.name, terminalLanguage(), failure, cause)) {
    sayFailure(identity, failure, cause);
    return nullptr;
  }
  Handover handover = takeHandoverFromEnvironment();
  const WindowPlacement place = sdlwindow::firstPlacement(handover.window);
  if (handover.window) handover.window = place;
  SDL_Window* window = sdlwindow::open(identity, place, cause);
  if (!window) {
    SDL_Quit();
    sayFailure(identity, WindowFailure::Other, cause);
    return nullptr;
  }
  // It takes the place of the window that handed over: keys typed next belong to it.
  if (handover.window) SDL_RaiseWindow(window);
  return std::unique_ptr<SdlHost>(new SdlHost(identity, window, std::move(handover)));
}

SdlHost::SdlHost(ProgramIdentity identity, SDL_Window* window, Handover handover)
    : identity_(std::move(identity)), window_(window), handover_(std::move(handover)) {
  display_ = windowsystem::displayWaitable(window_);
  windowed_ = handover_.window ? *handover_.window : placement();
  windowed_.fullscreen = false;
  if (handover_.window && handover_.window->fullscreen && !windowsystem::hasWindowManager(window_))
    setKioskFullscreen(true);
}

SdlHost::~SdlHost() { closeDown(); }

void SdlHost::closeDown() {
  if (!window_) return;
  screenshots_.finish(kScreenshotFinishSeconds);
  // A window destroyed from outside cannot be hidden: SDL would wait for its unmapping for ever.
  // The connection closes with the process.
  if (!windowsystem::windowDestroyed()) {
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  window_ = nullptr;
}

void SdlHost::announce(std::string text) {
  {
    std::lock_guard lock(announcedMutex_);
    announced_ = std::move(text);
  }
  announcedWake_.ring();
}

void SdlHost::showAnnounced() {
  announcedWake_.clear();
  std::string text;
  {
    std::lock_guard lock(announcedMutex_);
    text = std::exchange(announced_, std::string());
  }
  if (text.empty() || !window_) return;
  confirm(text);
  // In fullscreen the title is out of sight: the margin beside the picture says it too.
  marginNote_ = cp866::fromUtf8(text);
  redrawSoon();
}

double SdlHost::now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

double SdlHost::timeOfDay() {
  const os::LocalTime t = os::localTimeNow();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + static_cast<double>(t.nanosecond) / 1e9;
}

bool SdlHost::pollEvents() {
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    handle(event);
    any = true;
  }
  showAnnounced();
  checkSignals();
  confirmScreenshots();
  restoreTitleIfDue();
  return any;
}

double SdlHost::nextDeadline(double deadline) const {
  if (titleRestoreAt_ < 0) return deadline;
  return deadline < 0 ? titleRestoreAt_ : std::min(deadline, titleRestoreAt_);
}

void SdlHost::sleepUntil(double deadline) {
  deadline = nextDeadline(deadline);
  // Whatever came meanwhile (Xlib may have read it while drawing) is handled first; this also
  // sends out what is still buffered for the display.
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
  const double left = deadline < 0 ? -1 : std::max(0.0, deadline - now());
  if (display_ == os::kNoWaitable) {
    // No connection to watch: SDL's own wait, looking at signals now and then.
    const int ms =
        left < 0 ? kUnwatchedSleepMs : std::min(kUnwatchedSleepMs, static_cast<int>(std::ceil(left * 1000)));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(ms, 1))) handle(event);
    checkSignals();
    return;
  }
  // Asleep until the display has something for us or a signal came: no periodic wake-up.
  const os::Waitable sources[] = {display_, os::signalWaitable(), screenshots_.wakeFd(),
                                  announcedWake_.waitable()};
  os::sleepUntilReady(sources, left);
  checkSignals();
}

void SdlHost::checkSignals() {
  if (const int sig = os::caughtSignal()) endFromOutside(128 + sig);
  // Destroyed from outside: as if closed.
  if (windowsystem::windowDestroyed()) endFromOutside(0);
}

void SdlHost::endFromOutside(int status) { throw host::ProgramEnd{status, std::nullopt}; }

void SdlHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      endFromOutside(0);
    case SDL_SYSWMEVENT:
      if (windowsystem::windowDestroyed(event)) endFromOutside(0);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          endFromOutside(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          picture_.invalidate();
          redrawSoon();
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
  // The text event that follows belongs to this key: it is judged by the modifiers held when
  // it was typed, not when the events are handled (a chord typed in one burst is over by then).
  textMods_ = key.keysym.mod;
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
      keyDown(down.keyText);
      return;
  }
}

void SdlHost::onText(const char* utf8) {
  for (const auto& key : pcKeysOfText(utf8, modifiersOf(textMods_))) keyDown(key);
}

void SdlHost::present(const host::Framebuffer& fb) {
  if (!window_ || windowsystem::windowDestroyed()) return;
  picture_.setNote(fullscreen() ? marginNote_ : std::string());
  if (!picture_.draw(window_, fb)) redrawSoon();
}

void SdlHost::toggleFullscreen() {
  const bool full = fullscreen();
  if (!full) windowed_ = placement();
  if (windowsystem::hasWindowManager(window_)) {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // No window manager to ask (a kiosk): the window itself covers its screen, as a borderless
    // one, and goes back to where it stood.
    setKioskFullscreen(!full);
  }
  picture_.invalidate();
  redrawSoon();
}

bool SdlHost::fullscreen() const {
  return kioskFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
}

void SdlHost::setKioskFullscreen(bool on) {
  SDL_Rect to{windowed_.x, windowed_.y, windowed_.width, windowed_.height};
  if (on) SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &to);
  SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
  if (windowsystem::moveResize(window_, to.x, to.y, to.w, to.h)) kioskFullscreen_ = on;
}

void SdlHost::saveScreenshot() {
  const host::Framebuffer* fb = currentFramebuffer();
  if (!fb) return;
  // Written on its own thread: the pauses go on meanwhile, and the confirmation follows.
  screenshots_.save(*fb, pictureFolder(), identity_.name, std::time(nullptr));
}

void SdlHost::confirmScreenshots() {
  for (const auto& [folder, r] : screenshots_.takeResults()) {
    if (r.saved) {
      confirm(texts::screenshotSaved(r.fileName));
    } else {
      confirm(texts::screenshotNotSaved(r.error));
      logLine(texts::screenshotNotSavedLog(identity_.name, folder, r.error));
    }
  }
}

void SdlHost::confirm(const std::string& text) {
  windowsystem::setTitle(window_, text.c_str());
  titleRestoreAt_ = now() + kConfirmSeconds;
}

void SdlHost::restoreTitleIfDue() {
  if (titleRestoreAt_ < 0 || now() < titleRestoreAt_) return;
  titleRestoreAt_ = -1;
  windowsystem::setTitle(window_, identity_.windowTitle.c_str());
  if (!marginNote_.empty()) {
    marginNote_.clear();
    redrawSoon();
  }
}

WindowPlacement SdlHost::placement() const {
  WindowPlacement p;
  if (const auto real = windowsystem::placement(window_)) {
    p = *real;
  } else {
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
  }
  p.fullscreen = fullscreen();
  return p;
}

int SdlHost::probeFile(const std::string& path) { return os::probeProgramFile(os::besideThisProgram(path)); }

int SdlHost::replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) {
  Handover next;
  next.keys = waitingKeys;
  const bool full = fullscreen();
  next.window = full ? windowed_ : placement();
  next.window->fullscreen = full;
  next.speak = handover_.speak;
  // A signal from here on ends the run: none is lost between the close and the exec.
  os::holdSignals();
  screenshots_.finish(kScreenshotFinishSeconds);
  // Where the window goes with the display connection, the exec closes both: the next program
  // starts at once. The round trip is the last point at which a signal still ends the run.
  const bool closesAtExec = !windowsystem::windowDestroyed() && windowsystem::waitForDisplay(window_);
  if (!closesAtExec) closeDown();
  if (const int sig = os::heldSignal()) endFromOutside(128 + sig);
  const int error = os::replaceProcess(os::besideThisProgram(path), path.substr(path.find_last_of('/') + 1),
                                       {kHandoverVariable, encodeHandover(next)});
  const host::ExecFailure failure = host::execFailureOf(error);
  logLine(std::string(failure.code) + "\n" + failure.text);
  if (closesAtExec) {
    // The window is still there: the report goes into it.
    picture_.invalidate();
    redrawSoon();
    return error;
  }
  // The system refused the file: the report goes where the user looks, in a window where this
  // one stood.
  WindowFailure why = WindowFailure::Other;
  std::string cause;
  SDL_Window* window = sdlwindow::startVideo(identity_.name, terminalLanguage(), why, cause)
                           ? sdlwindow::open(identity_, *next.window, cause)
                           : nullptr;
  if (!window) endFromOutside(255);
  window_ = window;
  display_ = windowsystem::displayWaitable(window_);
  picture_ = WindowPicture();
  redrawSoon();
  return error;
}

}  // namespace poplab::platform
